#include "mcu_update_cli/ImageDigest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "UpdateLibrary.h"
#include "mcu_update_cli/Sha256.h"

namespace kmr4150::updater {

std::optional<ImageDigest> DigestOfImage(const std::string& path) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size > static_cast<off_t>(mcu::UpdateLibrary::kLargestFlash)) {
    close(fd);
    return std::nullopt;
  }
  Sha256 hash;
  ImageDigest digest;
  std::array<std::uint8_t, 65536> chunk{};
  for (;;) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    hash.Add(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(got)));
    digest.size += static_cast<std::uint64_t>(got);
    if (digest.size > mcu::UpdateLibrary::kLargestFlash) {  // it grows as it is read
      close(fd);
      return std::nullopt;
    }
  }
  close(fd);
  digest.sha256 = hash.HexDigest();
  return digest;
}

}  // namespace kmr4150::updater
