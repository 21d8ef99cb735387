#pragma once

#include <QTimer>
#include <map>
#include <memory>
#include <utility>

#include "TimerService.h"

namespace kmr4150 {

// Window timers on the Qt event loop of the user-interface thread. A tick never comes
// before its interval has passed; a busy loop may make it late.
class QtTimerService final : public TimerService {
 public:
  void SetTimer(TimerTarget& target, int timerId, int intervalMs) override;
  void KillTimer(TimerTarget& target, int timerId) override;
  void KillTimers(TimerTarget& target) override;

 private:
  std::map<std::pair<TimerTarget*, int>, std::unique_ptr<QTimer>> timers_;
};

}  // namespace kmr4150
