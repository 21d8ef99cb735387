#include "OpenDescriptor.h"

#include <dirent.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kmr4150::files {
namespace {

// The descriptor's access flags as /proc tells them, or -1. Read through /proc rather than asked
// of the descriptor, which may belong to another thread and be closed or reused meanwhile.
int OpenFlags(const std::string& fd) {
  std::FILE* info = std::fopen(("/proc/self/fdinfo/" + fd).c_str(), "re");
  if (info == nullptr) return -1;
  int flags = -1;
  char line[128];
  while (std::fgets(line, sizeof line, info) != nullptr) {
    unsigned int value = 0;
    if (std::sscanf(line, "flags: %o", &value) == 1) {
      flags = static_cast<int>(value);
      break;
    }
  }
  std::fclose(info);
  return flags;
}

}  // namespace

int WritableDescriptorOf(const struct stat& status) {
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  int found = -1;
  while (const dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == ::dirfd(folder)) continue;
    // The link's target, not the descriptor itself: see OpenFlags.
    struct stat open {};
    const std::string name = entry->d_name;
    if (::stat(("/proc/self/fd/" + name).c_str(), &open) != 0 || open.st_dev != status.st_dev ||
        open.st_ino != status.st_ino) {
      continue;
    }
    const int flags = OpenFlags(name);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) continue;
    found = static_cast<int>(fd);
    break;
  }
  ::closedir(folder);
  return found;
}

}  // namespace kmr4150::files
