// Finding a file among this process's open descriptors: a path such as /dev/stdout,
// /dev/fd/N or /proc/self/fd/N, or a link to the file a redirection opened, names a file that
// the process already writes through a descriptor, at its offset and perhaps appending.
#pragma once

#include <sys/stat.h>

namespace kmr4150::files {

// A descriptor of this process open for writing on the file that status describes (device and
// inode), or -1 when there is none.
int WritableDescriptorOf(const struct stat& status);

}  // namespace kmr4150::files
