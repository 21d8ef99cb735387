#include "ImageFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <new>

#include "files/UniqueFd.h"

namespace kmr4150::mcu {

namespace {

constexpr std::size_t kCountChunk = 100;

// Reads up to `size` bytes into `out`, through interruptions: fewer at the end of the file or
// at a read error, which sets `failed`.
std::size_t ReadUpTo(int fd, std::uint8_t* out, std::size_t size, bool& failed) {
  std::size_t done = 0;
  failed = false;
  while (done < size) {
    const ssize_t read = ::read(fd, out + done, size - done);
    if (read < 0 && errno == EINTR) {
      continue;
    }
    if (read <= 0) {
      failed = read < 0;
      break;
    }
    done += static_cast<std::size_t>(read);
  }
  return done;
}

// Bytes the file holds, counted by reading it through, but no more than `limit` + 1. A read
// error ends the count with what was read before it.
std::uint64_t CountBytes(int fd, std::uint64_t limit) {
  std::uint64_t count = 0;
  std::array<std::uint8_t, kCountChunk> chunk{};
  while (count <= limit) {
    bool failed = false;
    const std::size_t read = ReadUpTo(fd, chunk.data(), chunk.size(), failed);
    if (failed) {
      std::perror("Read error");
      break;
    }
    count += read;
    if (read < chunk.size()) {
      break;  // the end of the file
    }
  }
  return count;
}

}  // namespace

std::unique_ptr<std::uint8_t[]> AllocateImageBuffer(std::size_t size) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
}

ImageFile ReadImageFile(const char* path, std::uint32_t largest, AllocateImage allocate) {
  ImageFile read;
  if (path == nullptr) {
    return read;
  }
  // Without O_NONBLOCK the open of a FIFO waits for a writer.
  const files::UniqueFd file(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!file.Valid() || fstat(file.Get(), &status) != 0) {
    read.systemError = errno;
    return read;
  }
  read.stamp = FileStamp::Of(status);
  // Anything but a regular file (a FIFO, a device, a directory) could block the reads or never
  // end: it is refused before a byte is read.
  if (!S_ISREG(status.st_mode)) {
    read.result = kMcuLoadNotARegularFile;
    return read;
  }
  fcntl(file.Get(), F_SETFL, fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
  const std::uint64_t count = CountBytes(file.Get(), largest);
  if (count == 0) {
    read.result = kMcuLoadEmptyFile;
    return read;
  }
  if (count > largest) {
    read.result = kMcuLoadTooLarge;
    return read;
  }
  if (lseek(file.Get(), 0, SEEK_SET) != 0) {
    read.result = kMcuLoadCannotRewind;
    return read;
  }
  std::unique_ptr<std::uint8_t[]> bytes = allocate(static_cast<std::size_t>(count));
  if (!bytes) {
    read.result = kMcuLoadOutOfMemory;
    return read;
  }
  bool failed = false;  // the image is what was read before an error
  const std::size_t size =
      ReadUpTo(file.Get(), bytes.get(), static_cast<std::size_t>(count), failed);
  read.image.reset(new (std::nothrow)
                       HeldImage(std::move(bytes), static_cast<std::uint32_t>(size)));
  read.result = read.image ? kMcuLoaded : kMcuLoadOutOfMemory;
  return read;
}

}  // namespace kmr4150::mcu
