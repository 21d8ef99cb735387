#include "UpdateSession.h"

#include <algorithm>
#include <new>
#include <utility>

#include "Clock.h"
#include "CommandSenders.h"
#include "UpdateLibrary.h"

namespace kmr4150::mcu {

std::int32_t UpdateSession::LoadImage(const char* path) {
  // Read before the old image is freed, so that a failed load keeps it.
  ImageFile file = ReadImageFile(path, largestImage_, allocate_);
  if (file.result != kMcuLoaded) {
    return file.result;
  }
  return LoadImage(std::move(file.image));
}

std::int32_t UpdateSession::LoadImage(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    return kMcuLoadEmptyFile;
  }
  if (bytes.size() > largestImage_) {
    return kMcuLoadTooLarge;
  }
  std::unique_ptr<std::uint8_t[]> buffer = allocate_(bytes.size());
  if (!buffer) {
    return kMcuLoadOutOfMemory;
  }
  std::copy(bytes.begin(), bytes.end(), buffer.get());
  std::shared_ptr<const HeldImage> image(
      new (std::nothrow) HeldImage(std::move(buffer), static_cast<std::uint32_t>(bytes.size())));
  return image ? LoadImage(std::move(image)) : kMcuLoadOutOfMemory;
}

std::int32_t UpdateSession::LoadImage(std::shared_ptr<const HeldImage> image) {
  if (!image) {
    return kMcuLoadOutOfMemory;
  }
  if (image->Size() > largestImage_) {
    return kMcuLoadTooLarge;
  }
  const std::uint32_t size = image->Size();
  std::shared_ptr<const HeldImage> old;  // freed outside the lock
  {
    const std::lock_guard lock(imageMutex_);
    old = std::exchange(image_, std::move(image));
    imageSize_ = size;
  }
  return kMcuLoaded;
}

std::optional<std::array<std::uint8_t, kVersionLength>> UpdateSession::VersionText() const {
  const std::shared_ptr<const HeldImage> image = LoadedImage();
  return image ? image->VersionField() : std::nullopt;
}

void UpdateSession::FreeImage() {
  std::shared_ptr<const HeldImage> old;  // a pass that still reads it keeps it until it is done
  const std::lock_guard lock(imageMutex_);
  old = std::move(image_);
}

std::shared_ptr<const HeldImage> UpdateSession::LoadedImage() const {
  const std::lock_guard lock(imageMutex_);
  return image_;
}

std::uint32_t UpdateSession::RecordedImageSize() const {
  const std::lock_guard lock(imageMutex_);
  return imageSize_;
}

std::int32_t UpdateSession::EnterUpdateModeAndEraseFlash() {
  const std::int32_t entered = EnterUpdateMode();
  return entered == kMcuEntered ? EraseFlash() : entered;
}

std::int32_t UpdateSession::SwitchToUpdateMode() {
  std::int32_t mode = 0;
  if (Failed(commands_.CmdQueryMode(&mode))) {
    return kMcuEnterModeQueryFailed;
  }
  if (mode == kModeApplication) {
    if (StopRequested()) {
      return kMcuEnterStopped;
    }
    if (Failed(commands_.CmdEnterUpdateMode())) {
      return kMcuEnterSwitchFailed;
    }
    // Gives the MCU time to switch before it is asked again; a stop cuts it short.
    if (clock_.SleepUnless(stop_, kModeSwitchPauseMs)) {
      return kMcuEnterStopped;
    }
    if (Failed(commands_.CmdQueryMode(&mode))) {
      return kMcuEnterSwitchFailed;
    }
  }
  return mode == kModeUpdate ? kMcuEntered : kMcuEnterWrongMode;
}

std::int32_t UpdateSession::EnterUpdateMode() {
  if (const std::int32_t switched = SwitchToUpdateMode(); switched != kMcuEntered) {
    return switched;
  }
  // Read before authorising, as the MCU's update loader expects; what comes back is not used.
  DeviceInfoFields fields;
  DeviceTextBuffer text{};
  commands_.CmdQueryDeviceInfo(fields);
  commands_.CmdQueryDeviceText(text.data());
  if (StopRequested()) {
    return kMcuEnterStopped;
  }
  if (Failed(commands_.CmdAuthoriseUpdate())) {
    return kMcuEnterAuthorisationRefused;
  }
  return kMcuEntered;
}

std::int32_t UpdateSession::EraseFlash() {
  if (Failed(commands_.CmdEraseFlash())) {
    return kMcuEnterEraseFailed;
  }
  // Unlike the pause after the mode switch, this one does not watch stop_, so RequestStop does not
  // shorten it.
  clock_.Sleep(kAfterErasePauseMs);
  return kMcuEntered;
}

void UpdateSession::RequestStop() { stop_.Set(); }

// A wait of zero milliseconds only looks at the event and returns at once.
bool UpdateSession::StopRequested() { return stop_.WaitFor(std::chrono::milliseconds(0)); }

bool UpdateSession::Failed(std::int32_t commandResult) {
  lastCommandResult_ = commandResult;
  return !CommandSucceeded(commandResult);
}

std::int32_t UpdateSession::StartWritePass() {
  const std::lock_guard step(writeStepMutex_);
  // The recorded size outlives FreeImage, so a pass can start with no image loaded; WriteNextBlock
  // then returns kMcuBlockNoImage.
  return write_.Start(RecordedImageSize());
}

std::int32_t UpdateSession::WriteNextBlock() {
  const std::lock_guard step(writeStepMutex_);
  const std::shared_ptr<const HeldImage> image = LoadedImage();
  if (!image) {
    return kMcuBlockNoImage;
  }
  const UpdatePass::Counters at = write_.Current();
  if (at.remaining == 0) {
    return kMcuBlockNothingLeft;
  }
  std::array<std::uint8_t, kBlockLength> block{};
  const std::span<const std::uint8_t> bytes = image->Bytes(at.offset, kBlockLength);
  std::copy(bytes.begin(), bytes.end(), block.begin());
  if (!CommandSucceeded(
          commands_.CmdWriteFlash(kFlashBase + at.offset, kBlockLength, block.data()))) {
    return kMcuBlockRefused;
  }
  write_.Advance();
  return kMcuBlockDone;
}

std::int32_t UpdateSession::StartVerifyPass() {
  const std::lock_guard step(verifyStepMutex_);
  return verify_.Start(RecordedImageSize());
}

std::int32_t UpdateSession::VerifyNextBlock() {
  const std::lock_guard step(verifyStepMutex_);
  const std::shared_ptr<const HeldImage> image = LoadedImage();
  if (!image) {
    return kMcuBlockNoImage;
  }
  const UpdatePass::Counters at = verify_.Current();
  if (at.remaining == 0) {
    return kMcuBlockNothingLeft;
  }
  const std::int32_t result = CompareBlockOf(image, at.offset);
  if (result == kMcuBlockDone) {
    verify_.Advance();
  }
  return result;
}

std::int32_t UpdateSession::CompareBlock(std::uint32_t offset) {
  const std::shared_ptr<const HeldImage> image = LoadedImage();
  if (!image) {
    return kMcuBlockNoImage;
  }
  if (offset < kApplicationOffset || offset >= image->Size()) {
    return kMcuBlockNothingLeft;
  }
  return CompareBlockOf(image, offset);
}

std::int32_t UpdateSession::CompareBlockOf(const std::shared_ptr<const HeldImage>& image,
                                           std::uint32_t offset) {
  std::array<std::uint8_t, kReadFlashMaxData> readBack{};
  std::uint32_t received = 0;
  if (!CommandSucceeded(commands_.CmdReadFlash(kFlashBase + offset, readBack.data(), &received))) {
    return kMcuBlockReadBackFailed;
  }
  // Freed, or replaced by another load, while the block was read back.
  if (LoadedImage() != image) {
    return kMcuBlockImageFreed;
  }
  const std::span<const std::uint8_t> expected = image->Bytes(offset, kBlockLength);
  // Bytes the MCU did not send were not read back, so they cannot count as verified.
  if (received < expected.size()) {
    return kMcuBlockReadBackFailed;
  }
  if (!std::equal(expected.begin(), expected.end(), readBack.begin())) {
    return kMcuBlockRefused;
  }
  return kMcuBlockDone;
}

std::int32_t UpdateSession::Finish() {
  const std::shared_ptr<const HeldImage> image = LoadedImage();
  if (!image) {
    return kMcuFinishInfoBlockRefused;
  }
  std::array<std::uint8_t, kInfoBlockLength> infoBlock{};
  const std::span<const std::uint8_t> bytes = image->Bytes(kInfoBlockOffset, kInfoBlockLength);
  std::copy(bytes.begin(), bytes.end(), infoBlock.begin());
  if (Failed(commands_.CmdWriteFlash(kFlashBase + kInfoBlockOffset, kInfoBlockLength,
                                     infoBlock.data()))) {
    return kMcuFinishInfoBlockRefused;
  }
  if (Failed(commands_.CmdFinishUpdate())) {
    return kMcuFinishCommandFailed;
  }
  std::uint8_t state = 0;
  return Failed(commands_.CmdQueryFinishState(&state)) ? kMcuFinishStateQueryFailed : kMcuFinished;
}

std::int32_t UpdateSession::Reboot() {
  return Failed(commands_.CmdReboot()) ? kMcuRebootRefused : kMcuRebootAccepted;
}

}  // namespace kmr4150::mcu
