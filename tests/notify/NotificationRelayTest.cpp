#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "NotificationRelay.h"

namespace kmr4150::notify {
namespace {

// A receiver on a thread of its own that takes what is pending whenever it is woken, as
// the user-interface thread does with its queued calls.
class ReceiverThread {
 public:
  explicit ReceiverThread(NotificationRelay& relay) : relay_(relay) {
    relay_.Attach(
        [this] {
          {
            std::lock_guard lock(mutex_);
            ++wakes_;
          }
          woken_.notify_one();
        },
        [this] { return Stamp(); });
    thread_ = std::thread([this] { Run(); });
  }

  ~ReceiverThread() { Stop(); }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    woken_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  // Taken so far, in the order taken; call after Stop.
  const std::vector<Notification>& Received() const { return received_; }
  // The most taken in one go, and the dropped ones counted in all takes; call after Stop.
  std::size_t LargestTake() const { return largestTake_; }
  std::uint64_t Dropped() const { return dropped_; }

 private:
  // Seconds that move on with every stamp, so that stamps show their order.
  LocalTime Stamp() {
    const int tick = clockTicks_++;
    return {2026, 12, 14, tick / 3600, tick / 60 % 60, tick % 60};
  }

  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      woken_.wait(lock, [this] { return stopping_ || wakes_ > taken_; });
      const bool stopping = stopping_;
      taken_ = wakes_;
      lock.unlock();
      const PendingNotifications taken = relay_.TakePending();
      largestTake_ = std::max(largestTake_, taken.notifications.size());
      dropped_ += taken.dropped;
      received_.insert(received_.end(), taken.notifications.begin(), taken.notifications.end());
      lock.lock();
      if (stopping) return;
    }
  }

  NotificationRelay& relay_;
  std::mutex mutex_;
  std::condition_variable woken_;
  int wakes_ = 0;
  int taken_ = 0;
  bool stopping_ = false;
  int clockTicks_ = 0;  // only under the relay's lock
  std::vector<Notification> received_;
  std::size_t largestTake_ = 0;
  std::uint64_t dropped_ = 0;
  std::thread thread_;
};

TEST(NotificationRelayTest, WakesOncePerBatchAndHandsItOverInArrivalOrderWithItsStamps) {
  NotificationRelay relay;
  int wakes = 0;
  int seconds = 0;
  relay.Attach([&] { ++wakes; }, [&] { return LocalTime{2018, 5, 8, 9, 3, seconds++}; });

  EXPECT_TRUE(relay.Post(NotificationKind::kSystemAlarm, 15));
  EXPECT_TRUE(relay.Post(NotificationKind::kSleepKey, 0));
  EXPECT_TRUE(relay.Post(NotificationKind::kBatteryAlarm, 0x103));
  EXPECT_EQ(wakes, 1) << "one wake-up for what is pending";

  const auto taken = relay.TakePending().notifications;
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].kind, NotificationKind::kSystemAlarm);
  EXPECT_EQ(taken[0].value, 15);
  EXPECT_EQ(taken[1].kind, NotificationKind::kSleepKey);
  EXPECT_EQ(taken[2].kind, NotificationKind::kBatteryAlarm);
  EXPECT_EQ(taken[2].value, 0x103) << "the value is passed on whole";
  for (std::size_t i = 0; i < taken.size(); ++i) {
    EXPECT_EQ(taken[i].sequence, i);
    EXPECT_EQ(taken[i].stamp, (LocalTime{2018, 5, 8, 9, 3, static_cast<int>(i)}));
  }
  EXPECT_TRUE(relay.TakePending().notifications.empty());

  relay.Post(NotificationKind::kSleepKey, 0);
  EXPECT_EQ(wakes, 2) << "taking re-arms the wake-up";
  EXPECT_EQ(relay.TakePending().notifications.at(0).sequence, 3u);
}

TEST(NotificationRelayTest, DropsNotificationsWithoutReceiverAndWhatWasPendingOnDetach) {
  NotificationRelay relay;
  EXPECT_FALSE(relay.Post(NotificationKind::kSystemAlarm, 1)) << "never attached";

  int wakes = 0;
  relay.Attach([&] { ++wakes; }, {});
  relay.Post(NotificationKind::kSystemAlarm, 1);
  relay.Detach();
  EXPECT_FALSE(relay.Post(NotificationKind::kSystemAlarm, 2));
  EXPECT_TRUE(relay.TakePending().notifications.empty());
  EXPECT_EQ(wakes, 1);
  relay.Detach();  // a second time changes nothing

  // A new receiver starts with nothing pending and is woken afresh.
  int laterWakes = 0;
  relay.Attach([&] { ++laterWakes; }, {});
  EXPECT_TRUE(relay.TakePending().notifications.empty());
  relay.Post(NotificationKind::kSleepKey, 0);
  EXPECT_EQ(laterWakes, 1);
  EXPECT_EQ(wakes, 1);
}

TEST(NotificationRelayTest, SeveralSendersAtOnceLoseNothingAndKeepEachSendersOrder) {
  constexpr int kSenders = 4;
  constexpr int kPerSender = 5000;
  // Room for all of them: below its bound the relay passes every one on as it came.
  NotificationRelay relay(kSenders * kPerSender);
  ReceiverThread receiver(relay);

  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&relay, s] {
      for (int i = 0; i < kPerSender; ++i)
        relay.Post(NotificationKind::kSystemAlarm, s * kPerSender + i);
    });
  }
  for (auto& sender : senders) sender.join();
  receiver.Stop();

  const auto& got = receiver.Received();
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kSenders * kPerSender));
  std::vector<int> lastOfSender(kSenders, -1);
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].sequence, i) << "taken in arrival order";
    if (i > 0) {
      const auto& a = got[i - 1].stamp;
      const auto& b = got[i].stamp;
      ASSERT_LT(a.hour * 3600 + a.minute * 60 + a.second, b.hour * 3600 + b.minute * 60 + b.second)
          << "stamped in arrival order";
    }
    const int sender = got[i].value / kPerSender;
    const int index = got[i].value % kPerSender;
    ASSERT_EQ(index, lastOfSender[static_cast<std::size_t>(sender)] + 1) << "sender " << sender;
    lastOfSender[static_cast<std::size_t>(sender)] = index;
  }
}

// Identical notifications below the bound are not merged: at normal rates each one counts.
TEST(NotificationRelayTest, UnderAStormIdenticalPendingOnesAreMergedAndTheOldestMakeRoom) {
  NotificationRelay relay(3);
  int wakes = 0;
  int seconds = 0;
  relay.Attach([&] { ++wakes; }, [&] { return LocalTime{2026, 12, 15, 4, 0, seconds++}; });
  const std::pair<NotificationKind, std::int32_t> posts[] = {
      {NotificationKind::kSystemAlarm, 1},   // 0
      {NotificationKind::kBatteryAlarm, 2},  // 1
      {NotificationKind::kSystemAlarm, 1},   // 2: below the bound, its own
      {NotificationKind::kSystemAlarm, 1},   // 3: merged into 2, the latest identical
      {NotificationKind::kBatteryAlarm, 2},  // 4: merged into 1
      {NotificationKind::kSystemAlarm, 1},   // 5: merged into 2
      {NotificationKind::kSleepKey, 0},      // 6: nothing identical: 0 goes to make room
      {NotificationKind::kSystemAlarm, 2},   // 7: another value; 1 goes, with 4 merged into it
  };
  for (const auto& [kind, value] : posts) EXPECT_TRUE(relay.Post(kind, value));
  EXPECT_EQ(wakes, 1);

  const PendingNotifications taken = relay.TakePending();
  EXPECT_EQ(taken.dropped, 3u);
  struct Expected {
    NotificationKind kind;
    std::int32_t value;
    std::uint64_t sequence;
    std::uint64_t merged;
    std::uint64_t lastSequence;
  };
  const Expected expected[] = {
      {NotificationKind::kSystemAlarm, 1, 2, 2, 5},
      {NotificationKind::kSleepKey, 0, 6, 0, 6},
      {NotificationKind::kSystemAlarm, 2, 7, 0, 7},
  };
  ASSERT_EQ(taken.notifications.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Notification& n = taken.notifications[i];
    EXPECT_EQ(n.kind, expected[i].kind) << i;
    EXPECT_EQ(n.value, expected[i].value) << i;
    EXPECT_EQ(n.sequence, expected[i].sequence) << i;
    EXPECT_EQ(n.merged, expected[i].merged) << i;
    EXPECT_EQ(n.lastSequence, expected[i].lastSequence) << i;
    EXPECT_EQ(n.stamp.second, static_cast<int>(expected[i].sequence)) << i << ": its own stamp";
    EXPECT_EQ(n.lastStamp.second, static_cast<int>(expected[i].lastSequence)) << i;
  }

  // Once taken, the storm is over: the next ones are passed on as they come again.
  relay.Post(NotificationKind::kSystemAlarm, 1);
  relay.Post(NotificationKind::kSystemAlarm, 1);
  const PendingNotifications after = relay.TakePending();
  EXPECT_EQ(after.notifications.size(), 2u);
  EXPECT_EQ(after.dropped, 0u);
  EXPECT_EQ(wakes, 2);
}

// Senders far faster than their receiver: what is pending never exceeds the bound, and every
// notification is accounted for, passed on, merged or dropped.
TEST(NotificationRelayTest, AStormFromSeveralSendersStaysWithinTheBoundAndCountsEveryOne) {
  constexpr int kSenders = 4;
  constexpr int kPerSender = 20000;
  constexpr std::size_t kBound = 16;
  NotificationRelay relay(kBound);
  ReceiverThread receiver(relay);
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&relay, s] {
      // Mostly a few values that repeat, now and then one of its own.
      for (int i = 0; i < kPerSender; ++i)
        relay.Post(NotificationKind::kSystemAlarm, i % 97 == 0 ? 1000 + s * kPerSender + i : i % 4);
    });
  }
  for (auto& sender : senders) sender.join();
  receiver.Stop();

  EXPECT_LE(receiver.LargestTake(), kBound);
  std::uint64_t accounted = receiver.Dropped();
  std::uint64_t lastSequence = 0;
  for (const Notification& n : receiver.Received()) {
    accounted += 1 + n.merged;
    EXPECT_GE(n.lastSequence, n.sequence);
    lastSequence = std::max(lastSequence, n.lastSequence);
  }
  EXPECT_EQ(accounted, static_cast<std::uint64_t>(kSenders * kPerSender));
  EXPECT_LT(lastSequence, static_cast<std::uint64_t>(kSenders * kPerSender));
}

TEST(NotificationRelayTest, NothingOfTheReceiverRunsOnceDetachHasReturned) {
  NotificationRelay relay;
  std::atomic<bool> detached{false};
  std::atomic<int> lateCalls{0};
  std::atomic<int> wakes{0};
  relay.Attach(
      [&] {
        if (detached) ++lateCalls;
        ++wakes;
      },
      [&] {
        if (detached) ++lateCalls;
        return LocalTime{};
      });

  std::atomic<bool> stop{false};
  // The receiver keeps taking, so that the senders keep waking it.
  std::thread taker([&] {
    while (!stop) relay.TakePending();
  });
  std::vector<std::thread> senders;
  for (int s = 0; s < 3; ++s) {
    senders.emplace_back([&] {
      while (!stop) relay.Post(NotificationKind::kBatteryAlarm, 1);
    });
  }
  while (wakes < 100) std::this_thread::yield();
  relay.Detach();
  detached = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop = true;
  for (auto& sender : senders) sender.join();
  taker.join();
  EXPECT_EQ(lateCalls.load(), 0);
}

}  // namespace
}  // namespace kmr4150::notify
