#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kmr4150::updater {

// A firmware image read once: these bytes are hashed, checked, reported and flashed, whatever
// becomes of the file meanwhile.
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
  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  std::uint64_t Size() const { return bytes_.size(); }
  // Lower-case hexadecimal, as sha256sum prints it.
  const std::string& Sha256() const { return sha256_; }
  // The version text (the bytes at 0xFFE0, at most 8, up to the first zero byte); none when
  // the image is too short to hold one.
  const std::optional<std::string>& Version() const { return version_; }
  // Whether the file at Path() is no longer the one read: replaced, rewritten or gone.
  bool ChangedOnDisk() const;

 private:
  struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static std::optional<FileStamp> StampOf(const std::string& path);

  LoadedImage(std::string path, std::vector<std::uint8_t> bytes, std::optional<FileStamp> stamp);

  std::string path_;
  std::vector<std::uint8_t> bytes_;
  std::string sha256_;
  std::optional<std::string> version_;
  std::optional<FileStamp> stamp_;
};

}  // namespace kmr4150::updater
