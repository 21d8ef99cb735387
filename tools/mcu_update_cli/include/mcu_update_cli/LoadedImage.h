#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "HeldImage.h"

namespace kmr4150::updater {

// A firmware image read once: the library holds its bytes, which are hashed, checked, reported
// and flashed, whatever becomes of the file meanwhile.
class LoadedImage {
 public:
  // A read that failed: the load's result (McuLoadResult) and the system's reason.
  struct Refusal {
    int code = 0;
    int systemError = 0;
    std::uint64_t fileSize = 0;  // as the file system gives it, for the message
  };
  struct Read {
    std::shared_ptr<const LoadedImage> image;  // null when refused
    Refusal refusal;
  };

  // Reads the regular file at `path`, of at most `largest` bytes.
  static Read FromFile(const std::string& path, std::uint32_t largest);

  const std::string& Path() const { return path_; }
  // The bytes as the library holds them, for loading into it.
  const std::shared_ptr<const mcu::HeldImage>& Held() const { return held_; }
  std::span<const std::uint8_t> Bytes() const { return held_->Bytes(); }
  std::uint64_t Size() const { return held_->Size(); }
  // Lower-case hexadecimal, as sha256sum prints it.
  const std::string& Sha256() const { return sha256_; }
  // The version text (the bytes at 0xFFE0, at most 8, up to the first zero byte); none when
  // the image is too short to hold one.
  const std::optional<std::string>& Version() const { return version_; }
  // Whether the file at Path() is no longer the one read: replaced, rewritten or gone.
  bool ChangedOnDisk() const;

 private:
  LoadedImage(std::string path, std::shared_ptr<const mcu::HeldImage> held, mcu::FileStamp stamp);

  std::string path_;
  std::shared_ptr<const mcu::HeldImage> held_;
  std::string sha256_;
  std::optional<std::string> version_;
  mcu::FileStamp stamp_;
};

}  // namespace kmr4150::updater
