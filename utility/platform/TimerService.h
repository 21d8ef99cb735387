#pragma once

namespace kmr4150 {

// Receives the ticks of the timers a window has armed.
class TimerTarget {
 public:
  virtual void OnTimer(int timerId) = 0;

 protected:
  ~TimerTarget() = default;
};

// Window timers: each target has its own timer ids. An armed timer ticks every interval
// until it is killed; arming an armed id again restarts it with the new interval.
// An interval of 0 ticks as soon as the event loop is free.
class TimerService {
 public:
  virtual ~TimerService() = default;
  virtual void SetTimer(TimerTarget& target, int timerId, int intervalMs) = 0;
  virtual void KillTimer(TimerTarget& target, int timerId) = 0;
  // Ends every timer of a target, as destroying its window does.
  virtual void KillTimers(TimerTarget& target) = 0;
};

}  // namespace kmr4150
