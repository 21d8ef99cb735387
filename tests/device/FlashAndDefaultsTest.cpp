#include <string>

#include "BoardFixture.h"

namespace {

namespace sim = kmr4150::sim;

struct Snapshot {
  int32_t gps = -1;
  int32_t timeout = -1;
  std::string name;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
  Snapshot s;
  int32_t enabled = 0;
  EXPECT_EQ(GetGPSStatus(&s.gps), 1);
  EXPECT_EQ(GetWatchdogConfig(&enabled, &s.timeout), 1);
  char name[16] = {};
  EXPECT_EQ(GetMachineName(name, 16), 1);
  s.name = name;
  return s;
}

void changeSettings(int32_t gps, int32_t timeout, const std::string& name) {
  ASSERT_EQ(SetGPSControl(gps), 1);
  ASSERT_EQ(SetWatchdogTimer(timeout), 1);
  ASSERT_EQ(SetMachineName(name.c_str(), static_cast<int32_t>(name.size())), 1);
}

using FlashTest = BoardTest;

TEST_F(FlashTest, LoadDefaultRestoresTheFactorySettings) {
  const Snapshot defaults = snapshot();
  changeSettings(0, 200, "BUS-4");
  ASSERT_NE(snapshot(), defaults);

  ASSERT_EQ(SetLoadDefault(), 1);
  EXPECT_EQ(snapshot(), defaults);
}

TEST_F(FlashTest, RestartedMcuComesBackWithWhatWasSavedLast) {
  const Snapshot defaults = snapshot();
  sim::powerCycle();
  EXPECT_EQ(snapshot(), defaults) << "nothing saved yet: flash holds the defaults";

  changeSettings(0, 200, "BUS-4");
  const Snapshot saved = snapshot();
  ASSERT_EQ(SetFlashUpdate(), 1);
  changeSettings(1, 10, "CAR-9");
  sim::powerCycle();
  EXPECT_EQ(snapshot(), saved);

  ASSERT_EQ(SetLoadDefault(), 1);
  sim::powerCycle();
  EXPECT_EQ(snapshot(), saved) << "loading the defaults does not touch the flash";
}

TEST_F(FlashTest, FailedSaveKeepsTheOldFlash) {
  changeSettings(0, 200, "BUS-4");
  sim::failFunction("SetFlashUpdate");
  EXPECT_EQ(SetFlashUpdate(), 0);
  sim::clearFailures();
  ASSERT_EQ(SetLoadDefault(), 1);
  const Snapshot defaults = snapshot();
  sim::powerCycle();
  EXPECT_EQ(snapshot(), defaults);
}

}  // namespace
