// The Qt timers on the real event loop: a tick may come late on a loaded machine, never
// early. Each tick is measured from the moment its timer was armed.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/QtTimerService.h"

namespace kmr4150::test {
namespace {

constexpr int kIntervalMs = 50;
constexpr std::int64_t kIntervalNs = std::int64_t{kIntervalMs} * 1'000'000;
// A coarse timer comes early only on some ticks, depending on where they fall: enough ticks
// that one of them shows it.
constexpr std::size_t kReArmedTicks = 40;
constexpr std::size_t kRunningTicks = 12;
// Longest the test waits for all its ticks, far above what they need.
constexpr int kPatienceMs = 20'000;

class TickTarget final : public TimerTarget {
 public:
  void OnTimer(int timerId) override { onTick(timerId); }
  std::function<void(int)> onTick;
};

TEST(QtTimerServiceTest, TimerReArmedOnEveryTickNeverTicksBeforeItsInterval) {
  // As the staged read and the live refresh do: each tick kills its timer and arms it again.
  QtTimerService service;
  TickTarget target;
  QElapsedTimer sinceArmed;
  std::vector<std::int64_t> delaysNs;
  target.onTick = [&](int timerId) {
    delaysNs.push_back(sinceArmed.nsecsElapsed());
    service.KillTimer(target, timerId);
    if (delaysNs.size() < kReArmedTicks) {
      sinceArmed.start();
      service.SetTimer(target, timerId, kIntervalMs);
    }
  };
  sinceArmed.start();
  service.SetTimer(target, 1, kIntervalMs);
  ASSERT_TRUE(QTest::qWaitFor([&] { return delaysNs.size() == kReArmedTicks; }, kPatienceMs));
  for (std::size_t tick = 0; tick < delaysNs.size(); ++tick) {
    EXPECT_GE(delaysNs[tick], kIntervalNs) << "tick " << tick << " came early";
  }
  service.KillTimers(target);
}

TEST(QtTimerServiceTest, TimerLeftRunningNeverTicksBeforeItsSchedule) {
  QtTimerService service;
  TickTarget target;
  QElapsedTimer sinceArmed;
  std::vector<std::int64_t> timesNs;
  target.onTick = [&](int) { timesNs.push_back(sinceArmed.nsecsElapsed()); };
  sinceArmed.start();
  service.SetTimer(target, 2, kIntervalMs);
  ASSERT_TRUE(QTest::qWaitFor([&] { return timesNs.size() >= kRunningTicks; }, kPatienceMs));
  service.KillTimers(target);
  // A late tick may be followed by a shorter gap, but no tick comes before its slot.
  for (std::size_t tick = 0; tick < timesNs.size(); ++tick) {
    EXPECT_GE(timesNs[tick], static_cast<std::int64_t>(tick + 1) * kIntervalNs)
        << "tick " << tick << " came early";
  }
}

}  // namespace
}  // namespace kmr4150::test
