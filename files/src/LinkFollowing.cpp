#include "files/LinkFollowing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

namespace kmr4150::files {
namespace {

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int kMostLinks = 40;

std::deque<std::string> NamesOf(const std::string& path) {
  std::deque<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) names.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return names;
}

std::string ParentOf(const std::string& folder) {
  const std::size_t slash = folder.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Why the link at linkPath (link: its lstat), in folder, may not be followed.
std::optional<std::string> Refusal(const std::string& linkPath, const struct stat& link,
                                   const std::string& folder) {
  struct stat holder {};
  if (::stat(folder.c_str(), &holder) != 0) return std::strerror(errno);
  const bool shared = (holder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  if (!shared || link.st_uid == ::geteuid() || link.st_uid == holder.st_uid) return std::nullopt;
  return "the symbolic link " + linkPath + " belongs to another user (uid " +
         std::to_string(link.st_uid) + ") in the sticky, world-writable folder " + folder +
         ": not followed";
}

}  // namespace

FollowedPath FollowLinks(const std::string& path) {
  std::string resolved = "/";  // absolute, without a link in it
  if (!path.starts_with('/')) {
    std::vector<char> cwd(PATH_MAX);
    if (::getcwd(cwd.data(), cwd.size()) == nullptr) return {{}, std::strerror(errno)};
    resolved = cwd.data();
  }
  std::deque<std::string> rest = NamesOf(path);
  int links = 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      resolved = ParentOf(resolved);
      continue;
    }
    const std::string next = Join(resolved, name);
    struct stat status {};
    if (::lstat(next.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      // Nothing there (yet) is no link: what comes after it is kept as it is, and whoever
      // opens the path meets what is missing.
      resolved = next;
      continue;
    }
    if (++links > kMostLinks) return {{}, std::strerror(ELOOP)};
    if (auto refusal = Refusal(next, status, resolved)) return {{}, std::move(refusal)};
    // Not st_size: the links of /proc (/dev/stdout's) tell none.
    std::vector<char> target(PATH_MAX);
    const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
    if (length < 0) return {{}, std::strerror(errno)};
    if (static_cast<std::size_t>(length) >= target.size()) return {{}, std::strerror(ENAMETOOLONG)};
    const std::string to(target.data(), static_cast<std::size_t>(length));
    std::deque<std::string> names = NamesOf(to);
    rest.insert(rest.begin(), names.begin(), names.end());
    if (to.starts_with('/')) resolved = "/";
  }
  return {resolved, std::nullopt};
}

}  // namespace kmr4150::files
