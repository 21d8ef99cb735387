#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/TimerService.h"

namespace kmr4150::test {

// Window timers on a clock the test drives: nothing ticks until Advance moves time on.
class ManualTimerService final : public TimerService {
 public:
  void SetTimer(TimerTarget& target, int timerId, int intervalMs) override {
    KillTimer(target, timerId);
    timers_.push_back({&target, timerId, intervalMs, nowMs_ + intervalMs, nextSequence_++});
  }

  void KillTimer(TimerTarget& target, int timerId) override {
    std::erase_if(timers_, [&](const Timer& t) { return t.target == &target && t.id == timerId; });
  }

  void KillTimers(TimerTarget& target) override {
    std::erase_if(timers_, [&](const Timer& t) { return t.target == &target; });
  }

  // Moves the clock on by ms, firing every tick that falls due on the way, in time order.
  void Advance(std::int64_t ms) {
    const std::int64_t end = nowMs_ + ms;
    while (true) {
      const auto next =
          std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
            return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.sequence < b.sequence;
          });
      if (next == timers_.end() || next->dueMs > end) break;
      nowMs_ = next->dueMs;
      // A window timer keeps ticking until it is killed.
      next->dueMs += std::max(next->intervalMs, 1);
      TimerTarget* target = next->target;
      const int id = next->id;
      target->OnTimer(id);
    }
    nowMs_ = end;
  }

 private:
  struct Timer {
    TimerTarget* target;
    int id;
    int intervalMs;
    std::int64_t dueMs;
    std::uint64_t sequence;
  };
  std::vector<Timer> timers_;
  std::int64_t nowMs_ = 0;
  std::uint64_t nextSequence_ = 0;
};

}  // namespace kmr4150::test
