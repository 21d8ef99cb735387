#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "UpdateLibrary.h"
#include "mcu_update_cli/ProgressSink.h"
#include "mcu_update_cli/UpdateStep.h"

namespace kmr4150::updater {

struct UpdateOutcome {
  bool succeeded = false;
  // Stopped on request before `failedStep` (or before the next block of it).
  bool interrupted = false;
  UpdateStep failedStep = UpdateStep::kLoadImage;
  int code = 0;
  // The system's error number behind a file or device that could not be opened, else 0.
  int systemError = 0;
  // Set when the serial line hung up during the update: the system's reason (0: none given).
  std::optional<int> hangUpError;
  // The block that failed, for the block passes (0 is the block at 0x08010000).
  std::optional<std::uint32_t> failedBlock;
  std::uint64_t imageSize = 0;
  // The image's version text, up to its first zero byte, when it is loaded and holds one.
  std::optional<std::string> imageVersion;
  std::uint32_t blocksTotal = 0;
  std::uint32_t blocksWritten = 0;
  std::uint32_t blocksVerified = 0;
  unsigned retries = 0;  // blocks tried again, in both passes
  // What the MCU said of itself after connecting and at the end, when asked for.
  std::optional<mcu::McuInformation> mcuBefore;
  std::optional<mcu::McuInformation> mcuAfter;
};

// Runs a whole update through a library in the order its functions are built for: load and
// check the image (before the MCU is touched), connect, enter update mode and erase, write,
// verify, finish, restart, disconnect. A failed block is tried again up to `retries` times
// unless the line hung up; every other failure ends the update at once. `stopRequested` is
// looked at before every step and block: the update then stops there and the link is closed.
// With `askMcu` the MCU's information is asked after connecting and before disconnecting.
class UpdateDriver {
 public:
  struct Settings {
    unsigned retries = 0;
    bool askMcu = false;
    // Ask the MCU's information at the end of an update that finished, even without askMcu.
    bool askMcuWhenFinished = false;
    // Asked once the image is loaded, before it is checked and the serial line is opened: false
    // ends the update there, as a failed image check.
    std::function<bool()> mayConnect;
  };

  UpdateDriver(mcu::UpdateLibrary& library, ProgressSink& progress, Settings settings,
               const std::atomic<bool>& stopRequested)
      : library_(library),
        progress_(progress),
        settings_(settings),
        stopRequested_(stopRequested) {}

  UpdateOutcome Run(const std::string& imagePath);
  // The first step alone: loads the image into the library and leaves it there.
  UpdateOutcome Load(const std::string& imagePath);

 private:
  // Each returns false when the update ends there, with the reason in outcome_.
  bool RunSteps(const std::string& imagePath);
  bool LoadImage(const std::string& imagePath);
  bool RunStep(UpdateStep step, int result, int success = 1);
  bool RunPass(UpdateStep step);
  int RunBlockWithRetries(UpdateStep step, std::uint32_t block);
  bool Fail(UpdateStep step, int code);
  bool Interrupt(UpdateStep step);
  bool StopRequested() const { return stopRequested_.load(); }

  mcu::UpdateLibrary& library_;
  ProgressSink& progress_;
  Settings settings_;
  const std::atomic<bool>& stopRequested_;
  UpdateOutcome outcome_;
  bool connected_ = false;
};

}  // namespace kmr4150::updater
