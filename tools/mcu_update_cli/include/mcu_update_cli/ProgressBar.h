#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "mcu_update_cli/ProgressSink.h"

namespace kmr4150::updater {

// Shows the update's progress: on a terminal one bar redrawn in place, otherwise a plain
// line per finished phase that reads well in a log.
class ProgressBar final : public ProgressSink {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressBar(std::ostream& out, bool redrawInPlace,
              std::function<Clock::time_point()> now = Clock::now);

  void StepStarted(UpdateStep step) override;
  void PassProgressed(UpdateStep step, const PassProgress& progress) override;
  void BlockRetried(UpdateStep step, std::uint32_t block, int attempt, int code) override;
  void StepFinished(UpdateStep step) override;
  void StepFailed(UpdateStep step) override;

  // "52% [##########----------] 200/384 blocks  10.8 KiB/s  0:17 left"
  static std::string FormatPass(const PassProgress& progress, double secondsElapsed);

 private:
  std::ostream& out_;
  bool redrawInPlace_;
  std::function<Clock::time_point()> now_;
  Clock::time_point stepStart_{};
  bool lineOpen_ = false;
  PassProgress lastPass_;
};

}  // namespace kmr4150::updater
