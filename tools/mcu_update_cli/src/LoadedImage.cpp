#include "mcu_update_cli/LoadedImage.h"

#include <sys/stat.h>

#include "UpdateLibrary.h"
#include "mcu_update_cli/Sha256.h"

namespace kmr4150::updater {

LoadedImage::Read LoadedImage::FromFile(const std::string& path, std::uint32_t largest) {
  mcu::ImageFile file = mcu::UpdateLibrary::ReadImageFile(path.c_str(), largest);
  if (file.result != kMcuLoaded) {
    return {nullptr,
            {file.result, file.systemError,
             file.stamp ? static_cast<std::uint64_t>(file.stamp->size) : 0}};
  }
  // The stamp of the descriptor read: a file replaced while it is read shows as changed.
  return {
      std::shared_ptr<const LoadedImage>(new LoadedImage(path, std::move(file.image), *file.stamp)),
      {}};
}

LoadedImage::LoadedImage(std::string path, std::shared_ptr<const mcu::HeldImage> held,
                         mcu::FileStamp stamp)
    : path_(std::move(path)),
      held_(std::move(held)),
      sha256_(updater::Sha256Hex(held_->Bytes())),
      version_(held_->VersionText()),
      stamp_(stamp) {}

bool LoadedImage::ChangedOnDisk() const {
  struct stat status {};
  return ::stat(path_.c_str(), &status) != 0 || mcu::FileStamp::Of(status) != stamp_;
}

}  // namespace kmr4150::updater
