#include "OpenDescriptor.h"

#include <dirent.h>
#include <fcntl.h>

#include <cstdlib>

namespace kmr4150::files {

int WritableDescriptorOf(const struct stat& status) {
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  int found = -1;
  while (const dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == ::dirfd(folder)) continue;
    struct stat open {};
    if (::fstat(static_cast<int>(fd), &open) != 0 || open.st_dev != status.st_dev ||
        open.st_ino != status.st_ino) {
      continue;
    }
    const int flags = ::fcntl(static_cast<int>(fd), F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) continue;
    found = static_cast<int>(fd);
    break;
  }
  ::closedir(folder);
  return found;
}

}  // namespace kmr4150::files
