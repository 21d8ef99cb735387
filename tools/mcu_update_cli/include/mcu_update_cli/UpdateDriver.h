#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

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
  // The block that failed, for the block passes (0 is the block at 0x08010000).
  std::optional<std::uint32_t> failedBlock;
  std::uint64_t imageSize = 0;
  PassProgress pass;  // of the pass that failed or was interrupted
};

// CheckImage code of an image larger than the MCU's flash (the library's codes are 1 and -1).
inline constexpr int kImageLargerThanFlash = 2;

// Runs a whole update through the library's exported functions in the order they are built
// for: load and check the image (before the MCU is touched), connect, enter update mode and
// erase, write, verify, finish, restart, disconnect. A failed block is tried again up to
// `retries` times; every other failure ends the update at once. `stopRequested` is looked at
// before every step and block: the update then stops there and the link is closed.
class UpdateDriver {
 public:
  UpdateDriver(ProgressSink& progress, unsigned retries, std::uint64_t flashSize,
               const std::atomic<bool>& stopRequested)
      : progress_(progress),
        retries_(retries),
        flashSize_(flashSize),
        stopRequested_(stopRequested) {}

  UpdateOutcome Run(const std::string& imagePath);

 private:
  UpdateOutcome RunSteps(const std::string& imagePath);
  UpdateOutcome RunPass(UpdateStep step, std::uint64_t bytesTotal);
  int RunBlockWithRetries(UpdateStep step, std::uint32_t block);
  bool StopRequested() const { return stopRequested_.load(); }

  ProgressSink& progress_;
  unsigned retries_;
  std::uint64_t flashSize_;
  const std::atomic<bool>& stopRequested_;
};

}  // namespace kmr4150::updater
