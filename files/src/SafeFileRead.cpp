#include "files/SafeFileRead.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "OpenedFileRead.h"
#include "files/UniqueFd.h"

namespace kmr4150::files {
namespace {

// Why someone besides root and this process's user could change what `status` describes, with
// the rule; none when no one else can.
std::optional<std::string> WhoElseMayChange(const struct stat& status) {
  const uid_t self = ::geteuid();
  const std::string rule = self == 0 ? " (only what root alone can change is trusted)"
                                     : " (only what root or uid " + std::to_string(self) +
                                           " alone can change is trusted)";
  if (status.st_uid != 0 && status.st_uid != self) {
    return "is owned by uid " + std::to_string(status.st_uid) + rule;
  }
  // In a sticky folder only an entry's owner may rename or remove it, and the entries on the
  // path are checked in turn.
  if (S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0 && status.st_uid == 0) {
    return std::nullopt;
  }
  const bool group = (status.st_mode & S_IWGRP) != 0;
  const bool others = (status.st_mode & S_IWOTH) != 0;
  if (group && others) return "is writable by group and others" + rule;
  if (group) return "is writable by its group" + rule;
  if (others) return "is writable by others" + rule;
  return std::nullopt;
}

struct Opened {
  UniqueFd fd{-1};
  FileRead::Status status = FileRead::Status::kRefused;
  std::string reason;
};

Opened Failed(int error) {
  Opened opened;
  opened.status = error == ENOENT ? FileRead::Status::kMissing : FileRead::Status::kRefused;
  opened.reason = std::strerror(error);
  return opened;
}

// Checks what `fd` (named `path`) holds; the reason names the path when someone else may change it.
bool Checked(const UniqueFd& fd, const std::string& path, Opened& opened) {
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) {
    opened = Failed(errno);
    return false;
  }
  if (const auto why = WhoElseMayChange(status)) {
    opened.reason = path + " " + *why;
    return false;
  }
  return true;
}

// Opens `path` with `flags`: its links resolved first, then each folder from "/" down opened
// from the one above it without following a link, and checked, as is what it names.
Opened OpenSafely(const std::string& path, int flags) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return Failed(errno);
  const std::string real = resolved;
  std::free(resolved);

  Opened opened;
  UniqueFd folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) return Failed(errno);
  if (!Checked(folder, "/", opened)) return opened;
  std::string walked;
  for (std::size_t start = 1; start < real.size();) {
    const std::size_t end = std::min(real.find('/', start), real.size());
    const std::string name = real.substr(start, end - start);
    walked += "/" + name;
    const bool last = end == real.size();
    UniqueFd next(::openat(folder.Get(), name.c_str(),
                           (last ? flags : O_PATH | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC));
    // A link here was put in after the path was resolved.
    if (next.Get() < 0) return Failed(errno);
    if (!Checked(next, walked, opened)) return opened;
    folder = std::move(next);
    start = end + 1;
  }
  if (real == "/") {
    folder = UniqueFd(::open("/", flags | O_CLOEXEC));
    if (folder.Get() < 0) return Failed(errno);
  }
  opened.fd = std::move(folder);
  opened.status = FileRead::Status::kRead;
  return opened;
}

}  // namespace

FileRead ReadSafeFile(const std::string& path, std::size_t maxBytes) {
  // Non-blocking, so that a FIFO with no writer is refused at once instead of waited for.
  const Opened opened = OpenSafely(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (opened.status != FileRead::Status::kRead) return {opened.status, {}, opened.reason};
  return ReadOpenedFile(opened.fd.Get(), maxBytes);
}

FolderList ListSafeFolder(const std::string& path) {
  Opened opened = OpenSafely(path, O_RDONLY | O_DIRECTORY);
  if (opened.status != FileRead::Status::kRead) return {opened.status, {}, opened.reason};
  DIR* folder = ::fdopendir(opened.fd.Get());
  if (folder == nullptr) return {FileRead::Status::kRefused, {}, std::strerror(errno)};
  opened.fd.Release();
  FolderList list{FileRead::Status::kRead, {}, {}};
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") list.names.push_back(name);
  }
  if (errno != 0) list = {FileRead::Status::kRefused, {}, std::strerror(errno)};
  ::closedir(folder);
  std::sort(list.names.begin(), list.names.end());
  return list;
}

}  // namespace kmr4150::files
