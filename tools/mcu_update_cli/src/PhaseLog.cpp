#include "mcu_update_cli/PhaseLog.h"

namespace kmr4150::updater {

void PhaseLog::StepStarted(UpdateStep step) {
  phases_.push_back({step});
  started_ = now_();
  open_ = true;
  display_.StepStarted(step);
}

void PhaseLog::PassProgressed(UpdateStep step, const PassProgress& progress) {
  display_.PassProgressed(step, progress);
}

void PhaseLog::BlockRetried(UpdateStep step, std::uint32_t block, int attempt, int code) {
  display_.BlockRetried(step, block, attempt, code);
}

void PhaseLog::StepFinished(UpdateStep step) {
  End(step, true);
  display_.StepFinished(step);
}

void PhaseLog::StepFailed(UpdateStep step) {
  End(step, false);
  display_.StepFailed(step);
}

void PhaseLog::End(UpdateStep step, bool done) {
  if (!open_ || phases_.back().step != step) return;
  phases_.back().duration =
      std::chrono::duration_cast<std::chrono::milliseconds>(now_() - started_);
  phases_.back().done = done;
  open_ = false;
}

}  // namespace kmr4150::updater
