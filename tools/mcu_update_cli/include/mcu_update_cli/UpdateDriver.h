#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "mcu_update_cli/ProgressSink.h"
#include "mcu_update_cli/UpdateStep.h"

namespace kmr4150::updater {

struct UpdateOutcome {
  bool succeeded = false;
  UpdateStep failedStep = UpdateStep::kLoadImage;
  int code = 0;
  // The block that failed, for the block passes (0 is the block at 0x08010000).
  std::optional<std::uint32_t> failedBlock;
};

// Runs a whole update through the library's exported functions in the order they are built
// for: load and check the image (before the MCU is touched), connect, enter update mode and
// erase, write, verify, finish, restart, disconnect. A failed block is tried again up to
// `retries` times; every other failure ends the update at once.
class UpdateDriver {
 public:
  UpdateDriver(ProgressSink& progress, unsigned retries) : progress_(progress), retries_(retries) {}

  UpdateOutcome Run(const std::string& imagePath);

 private:
  UpdateOutcome RunSteps(const std::string& imagePath);
  UpdateOutcome RunPass(UpdateStep step, std::uint64_t bytesTotal);
  int RunBlockWithRetries(UpdateStep step, std::uint32_t block);

  ProgressSink& progress_;
  unsigned retries_;
};

}  // namespace kmr4150::updater
