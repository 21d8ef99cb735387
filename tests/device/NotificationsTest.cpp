#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "BoardFixture.h"

namespace {

namespace sim = kmr4150::sim;
using namespace std::chrono_literals;

struct Delivery {
  char kind;  // 'B' battery, 'S' system alarm, 'K' key
  int32_t value;
  std::thread::id thread;
};

std::mutex deliveriesMutex;
std::vector<Delivery> deliveries;

void Record(char kind, int32_t value) {
  std::lock_guard lock(deliveriesMutex);
  deliveries.push_back({kind, value, std::this_thread::get_id()});
}

void OnBattery(int32_t code) { Record('B', code); }
void OnSystemAlarm(int32_t flags) { Record('S', flags); }
void OnKey() { Record('K', 0); }

// A callback that holds the notifier thread until the test lets it go.
std::promise<void> keyEntered;
std::promise<void> keyRelease;
void OnKeyBlocking() {
  keyEntered.set_value();
  keyRelease.get_future().wait_for(5s);
}

// A callback that calls back into the library, as a program's handler may.
std::atomic<int32_t> voltageSeenInCallback{0};
void OnKeyReadingVoltage() {
  int32_t millivolts = 0;
  if (GetSupplyVoltage(&millivolts) == 1) voltageSeenInCallback = millivolts;
}

class NotificationsTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    std::lock_guard lock(deliveriesMutex);
    deliveries.clear();
  }
  static std::vector<Delivery> Delivered() {
    std::lock_guard lock(deliveriesMutex);
    return deliveries;
  }
};

TEST_F(NotificationsTest, ArriveInOrderOnTheLibrarysOwnThread) {
  ASSERT_EQ(RegisterBatteryCallBackFunction(OnBattery), 1);
  ASSERT_EQ(RegisterSystemAlarmCallBackFunction(OnSystemAlarm), 1);
  ASSERT_EQ(RegisterKeyCallBackFunction(OnKey), 1);

  sim::FireBatteryAlarm(2);
  sim::FireSystemAlarm(15);
  sim::FireKey();
  sim::FireBatteryAlarm(0x103);
  ASSERT_TRUE(sim::WaitForNotifications(2s));

  const auto got = Delivered();
  ASSERT_EQ(got.size(), 4u);
  const std::vector<std::pair<char, int32_t>> expected{{'B', 2}, {'S', 15}, {'K', 0}, {'B', 0x103}};
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, expected[i].first);
    EXPECT_EQ(got[i].value, expected[i].second);
    EXPECT_NE(got[i].thread, std::this_thread::get_id());
    EXPECT_EQ(got[i].thread, got[0].thread) << "one notifier thread delivers all";
  }
}

TEST_F(NotificationsTest, CallerGoesOnWhileACallbackIsStillRunning) {
  ASSERT_EQ(RegisterKeyCallBackFunction(OnKeyBlocking), 1);
  sim::FireKey();
  ASSERT_EQ(keyEntered.get_future().wait_for(2s), std::future_status::ready);
  // The callback is now held on the library's thread; the program's calls still go through.
  int32_t millivolts = 0;
  EXPECT_EQ(GetSupplyVoltage(&millivolts), 1);
  EXPECT_FALSE(sim::WaitForNotifications(20ms)) << "the held callback is not yet delivered";
  keyRelease.set_value();
  EXPECT_TRUE(sim::WaitForNotifications(2s));
}

TEST_F(NotificationsTest, CallbackMayCallTheLibrary) {
  ASSERT_TRUE(sim::SetOutputs("GetSupplyVoltage", {12345}));
  ASSERT_EQ(RegisterKeyCallBackFunction(OnKeyReadingVoltage), 1);
  sim::FireKey();
  ASSERT_TRUE(sim::WaitForNotifications(2s));
  EXPECT_EQ(voltageSeenInCallback.load(), 12345);
}

TEST_F(NotificationsTest, LatestRegistrationWinsAndWithdrawnOnesReceiveNothing) {
  ASSERT_EQ(RegisterSystemAlarmCallBackFunction(OnBattery), 1);
  ASSERT_EQ(RegisterSystemAlarmCallBackFunction(OnSystemAlarm), 1);
  sim::FireSystemAlarm(4);
  sim::FireKey();  // no key callback registered: dropped
  ASSERT_TRUE(sim::WaitForNotifications(2s));
  ASSERT_EQ(RegisterSystemAlarmCallBackFunction(nullptr), 1);
  sim::FireSystemAlarm(8);
  ASSERT_TRUE(sim::WaitForNotifications(2s));

  const auto got = Delivered();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, 'S');
  EXPECT_EQ(got[0].value, 4);
}

TEST_F(NotificationsTest, ResetWithdrawsTheCallbacks) {
  ASSERT_EQ(RegisterBatteryCallBackFunction(OnBattery), 1);
  sim::Reset();
  sim::FireBatteryAlarm(1);
  ASSERT_TRUE(sim::WaitForNotifications(2s));
  EXPECT_TRUE(Delivered().empty());
}

// Senders faster than the callbacks wait for room instead of queueing without end: with the
// callback held, 1024 wait for it, the next waits (2 s at most) and is refused if no room comes.
TEST_F(NotificationsTest, ASenderWaitsForRoomAndIsRefusedWhenNoneComes) {
  ASSERT_EQ(RegisterKeyCallBackFunction(OnKeyBlocking), 1);
  ASSERT_EQ(RegisterSystemAlarmCallBackFunction(OnSystemAlarm), 1);
  EXPECT_TRUE(sim::FireKey());
  keyEntered.get_future().wait();
  for (int i = 0; i < 1024; ++i) ASSERT_TRUE(sim::FireSystemAlarm(i)) << i;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(sim::FireSystemAlarm(-1)) << "no room came";
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1900ms);

  // Room that comes while a sender waits lets it go on.
  std::thread release([] {
    std::this_thread::sleep_for(100ms);
    keyRelease.set_value();
  });
  EXPECT_TRUE(sim::FireSystemAlarm(1024));
  release.join();
  ASSERT_TRUE(sim::WaitForNotifications(5s));
  const auto delivered = Delivered();
  ASSERT_EQ(delivered.size(), 1025u);
  for (int i = 0; i < 1025; ++i) EXPECT_EQ(delivered[static_cast<std::size_t>(i)].value, i);
}

}  // namespace
