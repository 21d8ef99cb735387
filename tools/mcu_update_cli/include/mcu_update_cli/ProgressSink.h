#pragma once

#include <cstdint>

#include "mcu_update_cli/UpdateStep.h"

namespace kmr4150::updater {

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
  virtual void StepStarted(UpdateStep step) = 0;
  // Only for the block passes (Write and Verify).
  virtual void PassProgressed(UpdateStep step, const PassProgress& progress) = 0;
  // A block failed with `code` and is tried again; `attempt` counts the retries from 1.
  virtual void BlockRetried(UpdateStep step, std::uint32_t block, int attempt, int code) = 0;
  virtual void StepFinished(UpdateStep step) = 0;
  virtual void StepFailed(UpdateStep step) = 0;
};

}  // namespace kmr4150::updater
