#include "HeldImage.h"

#include <algorithm>

namespace kmr4150::mcu {

std::span<const std::uint8_t> HeldImage::Bytes(std::uint32_t offset, std::uint32_t length) const {
  if (offset >= size_) {
    return {};
  }
  return {bytes_.get() + offset, std::min(length, size_ - offset)};
}

std::optional<std::array<std::uint8_t, kVersionLength>> HeldImage::VersionField() const {
  if (size_ <= kInfoBlockOffset + kVersionLength) {
    return std::nullopt;
  }
  std::array<std::uint8_t, kVersionLength> field{};
  const std::span<const std::uint8_t> bytes = Bytes(kInfoBlockOffset, kVersionLength);
  std::copy(bytes.begin(), bytes.end(), field.begin());
  return field;
}

std::optional<std::string> HeldImage::VersionText() const {
  const auto field = VersionField();
  if (!field) {
    return std::nullopt;
  }
  return std::string(field->begin(), std::find(field->begin(), field->end(), std::uint8_t{0}));
}

FileStamp FileStamp::Of(const struct stat& status) {
  return {
      status.st_dev, status.st_ino, status.st_size,
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace kmr4150::mcu
