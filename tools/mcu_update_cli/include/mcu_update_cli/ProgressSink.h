#pragma once

#include <cstdint>

#include "mcu_update_cli/UpdateStep.h"

namespace kmr::updater {

// Where a block pass stands after its latest block.
struct PassProgress {
  int percent = 0;
  std::uint32_t blocksDone = 0;
  std::uint32_t blocksTotal = 0;
  std::uint64_t bytesDone = 0;
  std::uint64_t bytesTotal = 0;
};

// What the update driver reports as it goes; the display is the driver's caller's business.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void stepStarted(UpdateStep step) = 0;
  // Only for the block passes (Write and Verify).
  virtual void passProgressed(UpdateStep step, const PassProgress& progress) = 0;
  // A block failed with `code` and is tried again; `attempt` counts the retries from 1.
  virtual void blockRetried(UpdateStep step, std::uint32_t block, int attempt, int code) = 0;
  virtual void stepFinished(UpdateStep step) = 0;
  virtual void stepFailed(UpdateStep step) = 0;
};

}  // namespace kmr::updater
