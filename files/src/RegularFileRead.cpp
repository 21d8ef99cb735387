#include "files/RegularFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "FileKind.h"
#include "OpenedFileRead.h"
#include "files/UniqueFd.h"

namespace kmr4150::files {
namespace {

FileRead Refused(std::string reason) { return {FileRead::Status::kRefused, {}, std::move(reason)}; }

std::string TooLarge(std::size_t maxBytes) {
  return "is larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

FileRead ReadOpenedFile(int fd, std::size_t maxBytes) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return Refused(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return Refused(WhatIsNotRegular(status.st_mode));
  if (static_cast<std::size_t>(status.st_size) > maxBytes) return Refused(TooLarge(maxBytes));

  // The size may change while we read: read to the limit and one byte past it, no more.
  FileRead result{FileRead::Status::kRead, {}, {}};
  result.content.resize(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == result.content.size()) {
      if (result.content.size() > maxBytes) return Refused(TooLarge(maxBytes));
      result.content.resize(std::min(result.content.size() * 2, maxBytes + 1));
    }
    const ssize_t got = ::read(fd, result.content.data() + filled, result.content.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Refused(std::strerror(errno));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  result.content.resize(filled);
  return result;
}

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  // Non-blocking, so that a FIFO with no writer is refused at once instead of waited for.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) {
    const int error = errno;
    if (error == ENOENT) return {FileRead::Status::kMissing, {}, std::strerror(error)};
    return Refused(std::strerror(error));
  }
  return ReadOpenedFile(fd.Get(), maxBytes);
}

}  // namespace kmr4150::files
