#include "PayloadTree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/FileReplace.h"
#include "files/RegularFileRead.h"

namespace kmr4150::mender {
namespace {

constexpr std::size_t kMaxKeptBytes = 4 * 1024 * 1024;

}  // namespace

std::optional<std::vector<std::string>> PayloadTree::PayloadFiles(std::string& error) const {
  const std::string folder = path_ + "/files";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    error = "cannot read the payload's folder " + folder + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (lstat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      closedir(dir);
      error = "the payload's " + name + " is not a regular file";
      return std::nullopt;
    }
    names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> PayloadTree::ReadKept(const std::string& name) const {
  auto file = files::ReadRegularFile(TmpPath(name), kMaxKeptBytes);
  if (!file.Read()) return std::nullopt;
  return std::move(file.content);
}

std::optional<std::string> PayloadTree::Keep(const std::string& name,
                                             const std::string& content) const {
  if (auto why = files::WriteFile(TmpPath(name), content)) return TmpPath(name) + ": " + *why;
  return std::nullopt;
}

}  // namespace kmr4150::mender
