#pragma once

// A firmware image as the library holds it: read once and never changed, shared by the passes
// that write and verify it and by the program that loaded it, so that the bytes it checks are
// the bytes flashed.

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "FirmwareImage.h"
#include "KMR4150_MCU_Update.h"

namespace kmr4150::mcu {

class HeldImage {
 public:
  HeldImage(std::unique_ptr<std::uint8_t[]> bytes, std::uint32_t size)
      : bytes_(std::move(bytes)), size_(size) {}

  std::span<const std::uint8_t> Bytes() const { return {bytes_.get(), size_}; }
  std::uint32_t Size() const { return size_; }
  // The bytes from `offset` on, at most `length` of them; empty beyond the end.
  std::span<const std::uint8_t> Bytes(std::uint32_t offset, std::uint32_t length) const;
  // The version field (the kVersionLength bytes at kInfoBlockOffset), when the image is longer
  // than it reaches; and its text, up to the field's first zero byte.
  std::optional<std::array<std::uint8_t, kVersionLength>> VersionField() const;
  std::optional<std::string> VersionText() const;

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::uint32_t size_;
};

// Which file was read, and as it was then: a later stat of its path that differs shows that it
// was replaced or changed.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNs = 0;

  static FileStamp Of(const struct stat& status);
  bool operator==(const FileStamp&) const = default;
};

// An image file read whole as the loads read it (a regular file, not empty, no larger than
// the limit), or the load's failure (McuLoadResult) with the system's reason when it could not
// be opened.
struct ImageFile {
  std::int32_t result = kMcuLoadCannotOpen;
  int systemError = 0;
  // As fstat described the descriptor that was read, once the file was open.
  std::optional<FileStamp> stamp;
  std::shared_ptr<const HeldImage> image;  // when result is kMcuLoaded
};

}  // namespace kmr4150::mcu
