#include "mcu_update_cli/LoadedImage.h"

#include <sys/stat.h>

#include <algorithm>

#include "UpdateLibrary.h"
#include "mcu_update_cli/Sha256.h"

namespace kmr4150::updater {
namespace {

std::optional<std::string> VersionText(std::span<const std::uint8_t> bytes) {
  // As the library hands it out: only an image longer than the version field holds one.
  if (bytes.size() <= mcu::kInfoBlockOffset + mcu::kVersionLength) return std::nullopt;
  const auto field = bytes.subspan(mcu::kInfoBlockOffset, mcu::kVersionLength);
  return std::string(field.begin(), std::find(field.begin(), field.end(), std::uint8_t{0}));
}

}  // namespace

LoadedImage::Read LoadedImage::FromFile(const std::string& path, std::uint32_t largest) {
  // Taken before the read: a file replaced while it is read shows as changed.
  const std::optional<FileStamp> stamp = StampOf(path);
  mcu::ImageFile file = mcu::UpdateLibrary::ReadImageFile(path.c_str(), largest);
  if (file.result != kMcuLoaded) {
    return {nullptr,
            {file.result, file.systemError, stamp ? static_cast<std::uint64_t>(stamp->size) : 0}};
  }
  return {std::shared_ptr<const LoadedImage>(new LoadedImage(path, std::move(file.bytes), stamp)),
          {}};
}

LoadedImage::LoadedImage(std::string path, std::vector<std::uint8_t> bytes,
                         std::optional<FileStamp> stamp)
    : path_(std::move(path)), bytes_(std::move(bytes)), stamp_(stamp) {
  sha256_ = updater::Sha256Hex(bytes_);
  version_ = VersionText(bytes_);
}

bool LoadedImage::ChangedOnDisk() const { return !stamp_ || StampOf(path_) != stamp_; }

std::optional<LoadedImage::FileStamp> LoadedImage::StampOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileStamp{
      status.st_dev, status.st_ino, status.st_size,
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace kmr4150::updater
