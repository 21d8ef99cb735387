// The reading part of ReadRegularFile, for a file opened otherwise.
#pragma once

#include <cstddef>

#include "files/RegularFileRead.h"

namespace kmr4150::files {

// The whole regular file open on `fd` (not closed here), up to maxBytes.
FileRead ReadOpenedFile(int fd, std::size_t maxBytes);

}  // namespace kmr4150::files
