// Reading a file that comes from outside: only a regular file, only up to a limit, and never
// waiting on a FIFO or a device that has nothing to give.
#pragma once

#include <cstddef>
#include <string>

namespace kmr4150::files {

struct FileRead {
  enum class Status {
    kRead,     // content holds the whole file
    kMissing,  // nothing by that name (or a link to nothing)
    kRefused,  // not readable as asked: reason says why
  };
  Status status = Status::kRefused;
  std::string content;
  // The system's reason or what the path is instead of a regular file, e.g. "Permission
  // denied", "is a directory", "is larger than 1048576 bytes".
  std::string reason;

  bool Read() const { return status == Status::kRead; }
};

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace kmr4150::files
