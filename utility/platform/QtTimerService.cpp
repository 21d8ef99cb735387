#include "QtTimerService.h"

namespace kmr4150 {

void QtTimerService::SetTimer(TimerTarget& target, int timerId, int intervalMs) {
  auto& timer = timers_[{&target, timerId}];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    // Coarse timers may fire up to 5 % early; a step must never come before its interval.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout,
                     [&target, timerId] { target.OnTimer(timerId); });
  }
  timer->start(intervalMs);
}

void QtTimerService::KillTimer(TimerTarget& target, int timerId) {
  const auto found = timers_.find({&target, timerId});
  if (found != timers_.end()) found->second->stop();
}

void QtTimerService::KillTimers(TimerTarget& target) {
  std::erase_if(timers_, [&target](const auto& entry) { return entry.first.first == &target; });
}

}  // namespace kmr4150
