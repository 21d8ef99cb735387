#include "files/Folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "FileKind.h"

namespace kmr4150::files {

std::optional<std::string> MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return std::strerror(errno);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) {
    return S_ISREG(status.st_mode) ? "is a regular file" : WhatIsNotRegular(status.st_mode);
  }
  return std::nullopt;
}

}  // namespace kmr4150::files
