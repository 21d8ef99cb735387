#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "mcu_update_cli/ProgressSink.h"

namespace kmr::updater {

// Shows the update's progress: on a terminal one bar redrawn in place, otherwise plain
// lines (one per step and one per tenth of a pass) that read well in a log.
class ProgressBar final : public ProgressSink {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressBar(std::ostream& out, bool redrawInPlace,
              std::function<Clock::time_point()> now = Clock::now);

  void stepStarted(UpdateStep step) override;
  void passProgressed(UpdateStep step, const PassProgress& progress) override;
  void blockRetried(UpdateStep step, std::uint32_t block, int attempt, int code) override;
  void stepFinished(UpdateStep step) override;
  void stepFailed(UpdateStep step) override;

  // "52% [##########----------] 200/384 blocks  10.8 KiB/s  0:17 left"
  static std::string formatPass(const PassProgress& progress, double secondsElapsed);

 private:
  std::ostream& out_;
  bool redrawInPlace_;
  std::function<Clock::time_point()> now_;
  Clock::time_point stepStart_{};
  bool lineOpen_ = false;
  int lastReportedTenth_ = -1;
};

}  // namespace kmr::updater
