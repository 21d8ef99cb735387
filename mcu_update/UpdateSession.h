#pragma once

// The update sequence the exported functions drive: the loaded firmware image, the write
// and verify passes with their counters, and the steps that bring the MCU in and out of
// update mode. Every method may be called from any thread: the image is handed out by
// shared ownership, so a Disconnect or a new load never frees it under a pass that reads it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "CommandResult.h"
#include "HeldImage.h"
#include "ImageFileRead.h"
#include "KMR4150_MCU_Update.h"
#include "ManualResetEvent.h"
#include "Protocol.h"
#include "UpdatePass.h"

namespace kmr4150::mcu {

class Clock;
class CommandSenders;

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
  // Loads an image read before, the very bytes, with the same results short of the file's own.
  std::int32_t LoadImage(std::shared_ptr<const HeldImage> image);
  // Loads a copy of an image in memory, the same way.
  std::int32_t LoadImage(std::span<const std::uint8_t> bytes);
  // The version text of the loaded image, when the image is long enough to hold it.
  std::optional<std::array<std::uint8_t, kVersionLength>> VersionText() const;
  void FreeImage();

  std::int32_t EnterUpdateModeAndEraseFlash();
  // Its two halves: everything up to the authorisation, then the erase. The first returns
  // kMcuEnterStopped when a RequestStop came before the switch, during its pause or before the
  // authorisation.
  std::int32_t EnterUpdateMode();
  std::int32_t EraseFlash();
  // The switch alone, the first part of EnterUpdateMode: the mode query and, when the MCU runs
  // its application, the switch, its pause and the mode query again. kMcuEntered once the MCU is
  // in update mode, with nothing authorised or erased; otherwise EnterUpdateMode's failures.
  std::int32_t SwitchToUpdateMode();
  // Cuts the mode switch's pause short, now and for the rest of the session's life.
  void RequestStop();
  // The result of the last command the steps above, Finish and Reboot sent.
  std::int32_t LastCommandResult() const { return lastCommandResult_; }
  std::int32_t StartWritePass();
  std::int32_t WriteNextBlock();
  std::int32_t WritePassFinished(int* percent) const { return write_.Finished(percent); }
  std::int32_t StartVerifyPass();
  std::int32_t VerifyNextBlock();
  std::int32_t VerifyPassFinished(int* percent) const { return verify_.Finished(percent); }
  // Reads back the block at image offset `offset` (of the application area) and compares it with
  // the loaded image as the verify pass does, leaving the pass as it is: kMcuBlockDone when it
  // is equal, kMcuBlockRefused when it differs, kMcuBlockNothingLeft beyond the image, else
  // VerifyNextBlock's failures.
  std::int32_t CompareBlock(std::uint32_t offset);
  std::int32_t Finish();
  std::int32_t Reboot();

 private:
  std::shared_ptr<const HeldImage> LoadedImage() const;
  std::int32_t CompareBlockOf(const std::shared_ptr<const HeldImage>& image, std::uint32_t offset);
  bool StopRequested();
  // Records a command's result; true when it is no success.
  bool Failed(std::int32_t commandResult);
  std::uint32_t RecordedImageSize() const;

  CommandSenders& commands_;
  Clock& clock_;
  std::uint32_t largestImage_;
  AllocateImage allocate_;

  mutable std::mutex imageMutex_;
  std::shared_ptr<const HeldImage> image_;
  // Bytes read by the last successful load; kept when the image is freed.
  std::uint32_t imageSize_ = 0;

  // One block of a pass at a time; a Start waits for the block in flight.
  std::mutex writeStepMutex_;
  std::mutex verifyStepMutex_;
  UpdatePass write_;
  UpdatePass verify_;

  ManualResetEvent stop_{false};
  std::atomic<std::int32_t> lastCommandResult_{kCmdSucceeded};
};

}  // namespace kmr4150::mcu
