#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "mcu_update_cli/ProgressSink.h"

namespace kmr4150::updater {

// Times each step of an update for the report and passes every event on to the display.
class PhaseLog final : public ProgressSink {
 public:
  using Clock = std::chrono::steady_clock;

  struct Phase {
    UpdateStep step;
    std::chrono::milliseconds duration{0};
    bool done = false;  // false: it failed or was interrupted
  };

  PhaseLog(ProgressSink& display, std::function<Clock::time_point()> now)
      : display_(display), now_(std::move(now)) {}

  void StepStarted(UpdateStep step) override;
  void PassProgressed(UpdateStep step, const PassProgress& progress) override;
  void BlockRetried(UpdateStep step, std::uint32_t block, int attempt, int code) override;
  void StepFinished(UpdateStep step) override;
  void StepFailed(UpdateStep step) override;

  // The steps that were started, in order.
  const std::vector<Phase>& Phases() const { return phases_; }

 private:
  // Ends the step in progress when it is `step`.
  void End(UpdateStep step, bool done);

  ProgressSink& display_;
  std::function<Clock::time_point()> now_;
  Clock::time_point started_{};
  bool open_ = false;
  std::vector<Phase> phases_;
};

}  // namespace kmr4150::updater
