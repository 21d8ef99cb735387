#include "UpdateSession.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

#include "Clock.h"
#include "CommandSenders.h"

namespace kmr4150::mcu {

namespace {

constexpr std::size_t kCountChunk = 100;
constexpr std::uint8_t kModeApplication = 0;
constexpr std::uint8_t kModeUpdate = 1;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Bytes the file holds, counted by reading it through. A read error ends the count with
// what was read before it.
std::uint64_t CountBytes(std::FILE* file) {
  std::uint64_t count = 0;
  std::array<std::uint8_t, kCountChunk> chunk{};
  while (std::feof(file) == 0) {
    const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), file);
    if (std::ferror(file) != 0) {
      std::perror("Read error");
      break;
    }
    count += read;
  }
  return count;
}

}  // namespace

std::unique_ptr<std::uint8_t[]> AllocateImageBuffer(std::size_t size) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
}

std::int32_t UpdateSession::LoadImage(const char* path) {
  if (path == nullptr) {
    return kCannotOpen;
  }
  const File file(std::fopen(path, "rb"));
  if (!file) {
    return kCannotOpen;
  }
  const std::uint64_t count = CountBytes(file.get());
  if (count == 0) {
    return kEmptyFile;
  }
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
    return kCannotRewind;
  }
  // The size is kept in 32 bits; a larger image could not be sent anyway.
  if (count > std::numeric_limits<std::uint32_t>::max()) {
    return kOutOfMemory;
  }
  // Allocated before the old image is freed, so that a failed load keeps it.
  std::unique_ptr<std::uint8_t[]> buffer = allocate_(static_cast<std::size_t>(count));
  if (!buffer) {
    return kOutOfMemory;
  }
  const std::size_t read = std::fread(buffer.get(), 1, static_cast<std::size_t>(count), file.get());
  image_ = std::move(buffer);
  imageSize_ = static_cast<std::uint32_t>(read);
  return kLoaded;
}

std::optional<std::array<std::uint8_t, UpdateSession::kVersionLength>> UpdateSession::VersionText()
    const {
  if (!image_ || imageSize_ <= kInfoBlockOffset + kVersionLength) {
    return std::nullopt;
  }
  std::array<std::uint8_t, kVersionLength> version{};
  std::copy_n(image_.get() + kInfoBlockOffset, kVersionLength, version.begin());
  return version;
}

void UpdateSession::FreeImage() { image_.reset(); }

std::span<const std::uint8_t> UpdateSession::ImageBytes(std::uint32_t offset,
                                                        std::uint32_t length) const {
  if (!image_ || offset >= imageSize_) {
    return {};
  }
  return {image_.get() + offset, std::min(length, imageSize_ - offset)};
}

std::int32_t UpdateSession::EnterUpdateModeAndEraseFlash() {
  std::int32_t mode = 0;
  if (commands_.CmdQueryMode(&mode) != 1) {
    return -1;
  }
  if (mode == kModeApplication) {
    if (commands_.CmdEnterUpdateMode() != 1) {
      return -21;
    }
    ActiveClock().Sleep(
        kModeSwitchPauseMs);  // gives the MCU time to switch before it is asked again
    if (commands_.CmdQueryMode(&mode) != 1) {
      return -21;
    }
  }
  if (mode != kModeUpdate) {
    return -24;
  }
  // Read before authorising, as the MCU's update loader expects; what comes back is not used.
  std::array<std::uint8_t, 9> field1{};
  std::array<std::uint8_t, 9> field2{};
  std::array<std::uint8_t, 17> field3{};
  std::array<std::uint8_t, 17> field4{};
  std::array<std::uint8_t, 17> field5{};
  std::array<std::uint8_t, 17> text{};
  commands_.CmdQueryDeviceInfo(field1.data(), field2.data(), field3.data(), field4.data(),
                               field5.data());
  commands_.CmdQueryDeviceText(text.data());
  if (commands_.CmdAuthoriseUpdate() != 1) {
    return -23;
  }
  if (commands_.CmdEraseFlash() != 1) {
    return -22;
  }
  ActiveClock().Sleep(kAfterErasePauseMs);
  return 1;
}

std::int32_t UpdateSession::Pass::Start(std::uint32_t imageSize) {
  done = 0;
  offset = kApplicationOffset;
  total = imageSize > kApplicationOffset ? imageSize - kApplicationOffset : 0;
  remaining = total;
  return total > 0 ? 1 : -1;
}

void UpdateSession::Pass::Advance() {
  const std::uint32_t moved = std::min(kBlockLength, remaining);
  offset += kBlockLength;
  remaining -= moved;
  done += moved;
}

std::int32_t UpdateSession::Pass::Finished(int* percent) const {
  const bool complete = remaining == 0;
  if (percent != nullptr) {
    *percent =
        complete ? 100
                 : static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * 100.0);
  }
  return complete ? 1 : 0;
}

std::int32_t UpdateSession::StartWritePass() { return write_.Start(imageSize_); }

std::int32_t UpdateSession::WriteNextBlock() {
  if (!image_) {
    return -21;
  }
  if (write_.remaining == 0) {
    return -22;
  }
  std::array<std::uint8_t, kBlockLength> block{};
  const std::span<const std::uint8_t> bytes = ImageBytes(write_.offset, kBlockLength);
  std::copy(bytes.begin(), bytes.end(), block.begin());
  if (commands_.CmdWriteFlash(kFlashBase + write_.offset, kBlockLength, block.data()) != 1) {
    return -23;
  }
  write_.Advance();
  return 1;
}

std::int32_t UpdateSession::WritePassFinished(int* percent) const {
  return write_.Finished(percent);
}

std::int32_t UpdateSession::StartVerifyPass() { return verify_.Start(imageSize_); }

std::int32_t UpdateSession::VerifyNextBlock() {
  if (!image_) {
    return -21;
  }
  if (verify_.remaining == 0) {
    return -22;
  }
  std::array<std::uint8_t, 2048> readBack{};
  std::uint32_t received = 0;
  if (commands_.CmdReadFlash(kFlashBase + verify_.offset, readBack.data(), &received) != 1) {
    return -25;
  }
  if (!image_) {
    return -24;
  }
  const std::span<const std::uint8_t> expected = ImageBytes(verify_.offset, kBlockLength);
  // Bytes the MCU did not send were not read back, so they cannot count as verified.
  if (received < expected.size()) {
    return -25;
  }
  if (!std::equal(expected.begin(), expected.end(), readBack.begin())) {
    return -23;
  }
  verify_.Advance();
  return 1;
}

std::int32_t UpdateSession::VerifyPassFinished(int* percent) const {
  return verify_.Finished(percent);
}

std::int32_t UpdateSession::Finish() {
  if (!image_) {
    return -3;
  }
  std::array<std::uint8_t, kInfoBlockLength> infoBlock{};
  const std::span<const std::uint8_t> bytes = ImageBytes(kInfoBlockOffset, kInfoBlockLength);
  std::copy(bytes.begin(), bytes.end(), infoBlock.begin());
  if (commands_.CmdWriteFlash(kFlashBase + kInfoBlockOffset, kInfoBlockLength, infoBlock.data()) !=
      1) {
    return -3;
  }
  if (commands_.CmdFinishUpdate() != 1) {
    return -1;
  }
  std::uint8_t state = 0;
  return commands_.CmdQueryFinishState(&state) == 1 ? 1 : -2;
}

std::int32_t UpdateSession::Reboot() { return commands_.CmdReboot() == 1 ? 1 : 0; }

}  // namespace kmr4150::mcu
