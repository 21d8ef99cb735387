#pragma once

// The update sequence the exported functions drive: the loaded firmware image, the write
// and verify passes with their counters, and the steps that bring the MCU in and out of
// update mode. Every method may be called from any thread: the image is handed out by
// shared ownership, so a Disconnect or a new load never frees it under a pass that reads it.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "KMR4150_MCU_Update.h"
#include "Protocol.h"
#include "UpdatePass.h"

namespace kmr4150::mcu {

class Clock;
class CommandSenders;

// Image buffer of `size` bytes, or nullptr when that much memory cannot be had.
using AllocateImage = std::unique_ptr<std::uint8_t[]> (*)(std::size_t size);
std::unique_ptr<std::uint8_t[]> AllocateImageBuffer(std::size_t size);

class UpdateSession {
 public:
  // Larger than any flash of the MCU family by far: the largest image when no flash size is given.
  static constexpr std::uint32_t kMaxImageSize = 16 * 1024 * 1024;

  // Fixed pauses of the update sequence.
  static constexpr std::uint32_t kModeSwitchPauseMs = 5000;
  static constexpr std::uint32_t kAfterErasePauseMs = 200;

  // An image larger than `largestImage` bytes (the MCU's flash) is refused with
  // kMcuLoadTooLarge; counting stops there.
  UpdateSession(CommandSenders& commands, Clock& clock, std::uint32_t largestImage = kMaxImageSize,
                AllocateImage allocate = AllocateImageBuffer)
      : commands_(commands), clock_(clock), largestImage_(largestImage), allocate_(allocate) {}

  // Loads the image file at `path` (McuLoadResult); a failed load keeps the image loaded
  // before it.
  std::int32_t LoadImage(const char* path);
  // The version text of the loaded image, when the image is long enough to hold it.
  std::optional<std::array<std::uint8_t, kVersionLength>> VersionText() const;
  void FreeImage();

  std::int32_t EnterUpdateModeAndEraseFlash();
  std::int32_t StartWritePass();
  std::int32_t WriteNextBlock();
  std::int32_t WritePassFinished(int* percent) const { return write_.Finished(percent); }
  std::int32_t StartVerifyPass();
  std::int32_t VerifyNextBlock();
  std::int32_t VerifyPassFinished(int* percent) const { return verify_.Finished(percent); }
  std::int32_t Finish();
  std::int32_t Reboot();

 private:
  struct Image {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t size = 0;

    // The bytes from `offset` on, at most `length` of them; empty beyond the end.
    std::span<const std::uint8_t> Bytes(std::uint32_t offset, std::uint32_t length) const;
  };

  std::shared_ptr<const Image> LoadedImage() const;
  std::uint32_t RecordedImageSize() const;

  CommandSenders& commands_;
  Clock& clock_;
  std::uint32_t largestImage_;
  AllocateImage allocate_;

  mutable std::mutex imageMutex_;
  std::shared_ptr<const Image> image_;
  // Bytes read by the last successful load; kept when the image is freed.
  std::uint32_t imageSize_ = 0;

  // One block of a pass at a time; a Start waits for the block in flight.
  std::mutex writeStepMutex_;
  std::mutex verifyStepMutex_;
  UpdatePass write_;
  UpdatePass verify_;
};

}  // namespace kmr4150::mcu
