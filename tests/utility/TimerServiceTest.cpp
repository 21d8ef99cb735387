// The rules of window timers, run against the Qt timers the program uses and
// against the test clock the other tests use, so that the two cannot drift apart.
// The Qt timers run on the real event loop: the cases assert order and counts,
// and wait with bounds far above the intervals so that a loaded machine passes.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "ManualTimerService.h"
#include "platform/QtTimerService.h"

namespace kmr4150::test {
namespace {

constexpr int kHourMs = 60 * 60 * 1000;
// Longest a case waits for a tick that must come.
constexpr int kPatienceMs = 5000;
// How long a case watches for a tick that must not come.
constexpr int kSilenceMs = 150;

// Writes every tick it receives as "<name><id>" into a log shared by the targets.
class RecordingTarget final : public TimerTarget {
 public:
  RecordingTarget(std::string name, std::vector<std::string>& log)
      : name_(std::move(name)), log_(log) {}

  void OnTimer(int timerId) override {
    log_.push_back(name_ + std::to_string(timerId));
    ++ticks_[timerId];
    if (onTick) onTick(timerId);
  }

  int Ticks(int timerId) const {
    const auto found = ticks_.find(timerId);
    return found == ticks_.end() ? 0 : found->second;
  }

  std::function<void(int)> onTick;

 private:
  std::string name_;
  std::vector<std::string>& log_;
  std::map<int, int> ticks_;
};

// The Qt timers, driven by the real event loop.
struct QtTimers {
  QtTimerService service;

  bool RunUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, kPatienceMs); }
  void RunFor(int ms) { QTest::qWait(ms); }
};

// The test clock, moved on a millisecond at a time.
struct ManualTimers {
  ManualTimerService service;

  bool RunUntil(const std::function<bool()>& done) {
    for (int ms = 0; ms < kPatienceMs && !done(); ++ms) service.Advance(1);
    return done();
  }
  void RunFor(int ms) { service.Advance(ms); }
};

template <typename Timers>
class TimerServiceTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;
  RecordingTarget a{"a", log};
  RecordingTarget b{"b", log};
  Timers timers;  // after the targets: its timers end before they go
  TimerService& service = timers.service;
};

class TimersName {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, QtTimers> ? "Qt" : "Manual";
  }
};

using Implementations = ::testing::Types<QtTimers, ManualTimers>;
TYPED_TEST_SUITE(TimerServiceTest, Implementations, TimersName);

TYPED_TEST(TimerServiceTest, ArmedTimerTicksAgainAndAgainUntilKilled) {
  this->service.SetTimer(this->a, 1, 10);
  ASSERT_TRUE(this->timers.RunUntil([&] { return this->a.Ticks(1) >= 3; }));
  this->service.KillTimer(this->a, 1);
  const int ticks = this->a.Ticks(1);
  this->timers.RunFor(kSilenceMs);
  EXPECT_EQ(this->a.Ticks(1), ticks) << "a killed timer stays silent";
}

TYPED_TEST(TimerServiceTest, ZeroIntervalTicksFirstAndKeepsTicking) {
  this->service.SetTimer(this->a, 1, 200);
  this->service.SetTimer(this->a, 2, 0);
  ASSERT_TRUE(this->timers.RunUntil([&] { return this->a.Ticks(1) >= 1; }));
  EXPECT_EQ(this->log.front(), "a2");
  EXPECT_GE(this->a.Ticks(2), 2);
}

TYPED_TEST(TimerServiceTest, ShorterIntervalTicksFirst) {
  this->service.SetTimer(this->a, 1, 300);
  this->service.SetTimer(this->b, 1, 10);
  ASSERT_TRUE(this->timers.RunUntil([&] { return this->a.Ticks(1) >= 1; }));
  EXPECT_EQ(this->log.front(), "b1");
}

TYPED_TEST(TimerServiceTest, TimerKilledBeforeItsFirstTickNeverTicks) {
  this->service.SetTimer(this->a, 1, 0);
  this->service.SetTimer(this->a, 2, 10);
  this->service.KillTimer(this->a, 1);
  this->service.KillTimer(this->a, 2);
  this->service.KillTimer(this->a, 3);  // never armed: nothing happens
  this->timers.RunFor(kSilenceMs);
  EXPECT_TRUE(this->log.empty());
}

TYPED_TEST(TimerServiceTest, ArmingAnArmedTimerRestartsItWithTheNewInterval) {
  this->service.SetTimer(this->a, 1, kHourMs);
  this->service.SetTimer(this->a, 1, 10);
  EXPECT_TRUE(this->timers.RunUntil([&] { return this->a.Ticks(1) >= 2; }));

  this->service.SetTimer(this->a, 1, kHourMs);
  const int ticks = this->a.Ticks(1);
  this->timers.RunFor(kSilenceMs);
  EXPECT_EQ(this->a.Ticks(1), ticks) << "the short interval is gone";
}

TYPED_TEST(TimerServiceTest, TickMayKillItsTimerAndArmItAgain) {
  // As a staged read does: each tick ends its timer and arms it for the next step.
  std::vector<int> intervals{0, 10, 20};
  this->a.onTick = [&](int timerId) {
    this->service.KillTimer(this->a, timerId);
    if (this->a.Ticks(timerId) < static_cast<int>(intervals.size()))
      this->service.SetTimer(this->a, timerId,
                             intervals[static_cast<std::size_t>(this->a.Ticks(timerId))]);
  };
  this->service.SetTimer(this->a, 1, intervals[0]);
  ASSERT_TRUE(this->timers.RunUntil([&] { return this->a.Ticks(1) == 3; }));
  this->timers.RunFor(kSilenceMs);
  EXPECT_EQ(this->a.Ticks(1), 3) << "not armed again after the last step";
}

TYPED_TEST(TimerServiceTest, KillTimersEndsEveryTimerOfThatTargetOnly) {
  this->service.SetTimer(this->a, 1, 10);
  this->service.SetTimer(this->a, 2, 0);
  this->service.SetTimer(this->b, 1, 10);
  this->service.KillTimers(this->a);
  ASSERT_TRUE(this->timers.RunUntil([&] { return this->b.Ticks(1) >= 3; }));
  EXPECT_EQ(this->a.Ticks(1), 0);
  EXPECT_EQ(this->a.Ticks(2), 0);
}

TYPED_TEST(TimerServiceTest, TickMayEndEveryTimerOfItsTarget) {
  // As a window does that closes itself from a timer.
  this->a.onTick = [&](int) { this->service.KillTimers(this->a); };
  this->service.SetTimer(this->a, 1, 0);
  this->service.SetTimer(this->a, 2, 0);
  ASSERT_TRUE(this->timers.RunUntil([&] { return !this->log.empty(); }));
  this->timers.RunFor(kSilenceMs);
  EXPECT_EQ(this->log.size(), 1u);
}

TYPED_TEST(TimerServiceTest, IdsBelongToTheirTarget) {
  this->service.SetTimer(this->a, 1, 10);
  this->service.SetTimer(this->b, 1, kHourMs);
  this->service.KillTimer(this->b, 1);
  ASSERT_TRUE(this->timers.RunUntil([&] { return this->a.Ticks(1) >= 2; }))
      << "killing b's timer 1 leaves a's running";

  this->service.SetTimer(this->b, 1, 10);
  this->service.SetTimer(this->a, 1, kHourMs);
  const int ticksOfA = this->a.Ticks(1);
  ASSERT_TRUE(this->timers.RunUntil([&] { return this->b.Ticks(1) >= 2; }))
      << "arming b's timer 1 leaves a's alone";
  EXPECT_EQ(this->a.Ticks(1), ticksOfA) << "and a's waits its new hour";
}

}  // namespace
}  // namespace kmr4150::test
