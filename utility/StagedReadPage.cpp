/*
 * Works through a page's plan one step per timer tick, then hands over to the live timer.
 * StartStagedRead arms the first tick; each tick disarms its timer, does its work and arms what
 * follows, with stepCounter_ carrying the progress.
 */
#include "StagedReadPage.h"

namespace kmr4150 {

StagedReadPage::StagedReadPage(const DialogTemplate& dialogTemplate, QWidget& parent,
                               TimerService& timers, StagedReadPlan plan)
    : ConfigPage(dialogTemplate, parent), timers_(timers), plan_(std::move(plan)) {}

StagedReadPage::~StagedReadPage() { timers_.KillTimers(*this); }

void StagedReadPage::StartStagedRead() {
  if (started_ != 0) return;
  if (plan_.startedWhen == StartedWhen::kAtStart) started_ = 1;
  stepCounter_ = 0;
  timers_.SetTimer(*this, kStagedReadTimer, 0);
}

void StagedReadPage::OnTimer(int timerId) {
  if (timerId == kStagedReadTimer) {
    OnStagedReadTick();
  } else if (timerId == kLiveRefreshTimer) {
    OnLiveRefreshTick();
  }
}

void StagedReadPage::OnStagedReadTick() {
  timers_.KillTimer(*this, kStagedReadTimer);
  const std::uint32_t stepCount = StepCount();
  if (stepCounter_ < stepCount) {
    if (stepCounter_ < plan_.steps.size()) {
      plan_.steps[stepCounter_]();
    } else {
      started_ = 1;  // the closing step: the read has run to its end
    }
    ++stepCounter_;
  }
  // With three steps and kAtClosingStep the count is 4: ticks at counters 0 to 2 run the steps,
  // the one at 3 sets started_, and only then is the live timer armed.
  if (stepCounter_ < stepCount) {
    timers_.SetTimer(*this, kStagedReadTimer, plan_.stepIntervalMs);
  } else if (plan_.firstLiveIntervalMs) {
    timers_.SetTimer(*this, kLiveRefreshTimer, *plan_.firstLiveIntervalMs);
  }
}

std::uint32_t StagedReadPage::StepCount() const {
  const auto steps = static_cast<std::uint32_t>(plan_.steps.size());
  return plan_.startedWhen == StartedWhen::kAtClosingStep ? steps + 1 : steps;
}

void StagedReadPage::OnLiveRefreshTick() {
  timers_.KillTimer(*this, kLiveRefreshTimer);
  // A hidden page skips the query but keeps ticking, so it resumes once shown. A plan with
  // firstLiveIntervalMs must therefore set liveQuery.
  if (isVisible()) plan_.liveQuery();
  timers_.SetTimer(*this, kLiveRefreshTimer, kLiveIntervalMs);
}

}  // namespace kmr4150
