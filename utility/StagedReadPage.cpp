#include "StagedReadPage.h"

namespace kmr4150 {

StagedReadPage::StagedReadPage(const DialogTemplate& dialogTemplate, QWidget& parent,
                               TimerService& timers, StagedReadPlan plan)
    : ConfigPage(dialogTemplate, parent), timers_(timers), plan_(std::move(plan)) {}

StagedReadPage::~StagedReadPage() { timers_.KillTimers(*this); }

void StagedReadPage::StartStagedRead() {
  if (started_ != 0) return;
  started_ = 1;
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
  const auto stepCount = static_cast<std::uint32_t>(plan_.steps.size());
  if (stepCounter_ < stepCount) {
    plan_.steps[stepCounter_]();
    ++stepCounter_;
  }
  if (stepCounter_ < stepCount) {
    timers_.SetTimer(*this, kStagedReadTimer, plan_.stepIntervalMs);
  } else if (plan_.firstLiveIntervalMs) {
    timers_.SetTimer(*this, kLiveRefreshTimer, *plan_.firstLiveIntervalMs);
  }
}

void StagedReadPage::OnLiveRefreshTick() {
  timers_.KillTimer(*this, kLiveRefreshTimer);
  if (isVisible()) plan_.liveQuery();
  timers_.SetTimer(*this, kLiveRefreshTimer, kLiveIntervalMs);
}

}  // namespace kmr4150
