/*
 * Checks how the board's current settings, its saved flash copy and its factory defaults relate.
 * Each test changes three settings, saves, restores or restarts, and compares Snapshots taken
 * through the getters. SetFlashUpdate copies the settings to flash, PowerCycle brings back what
 * flash holds, and SetLoadDefault changes the current settings only.
 */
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

Snapshot ReadSettings() {
  Snapshot s;
  int32_t enabled = 0;
  EXPECT_EQ(GetGPSStatus(&s.gps), 1);
  EXPECT_EQ(GetWatchdogConfig(&enabled, &s.timeout), 1);
  char name[16] = {};
  EXPECT_EQ(GetMachineName(name, 16), 1);
  s.name = name;
  return s;
}

void ChangeSettings(int32_t gps, int32_t timeout, const std::string& name) {
  ASSERT_EQ(SetGPSControl(gps), 1);
  ASSERT_EQ(SetWatchdogTimer(timeout), 1);
  ASSERT_EQ(SetMachineName(name.c_str(), static_cast<int32_t>(name.size())), 1);
}

using FlashTest = BoardTest;

TEST_F(FlashTest, LoadDefaultRestoresTheFactorySettings) {
  const Snapshot defaults = ReadSettings();
  ChangeSettings(0, 200, "BUS-4");
  ASSERT_NE(ReadSettings(), defaults);

  ASSERT_EQ(SetLoadDefault(), 1);
  EXPECT_EQ(ReadSettings(), defaults);
}

TEST_F(FlashTest, RestartedMcuComesBackWithWhatWasSavedLast) {
  const Snapshot defaults = ReadSettings();
  sim::PowerCycle();
  EXPECT_EQ(ReadSettings(), defaults) << "nothing saved yet: flash holds the defaults";

  ChangeSettings(0, 200, "BUS-4");
  const Snapshot saved = ReadSettings();
  ASSERT_EQ(SetFlashUpdate(), 1);
  // Differs from what was saved, so the restart must really read the flash to pass.
  ChangeSettings(1, 10, "CAR-9");
  sim::PowerCycle();
  EXPECT_EQ(ReadSettings(), saved);

  ASSERT_EQ(SetLoadDefault(), 1);
  sim::PowerCycle();
  EXPECT_EQ(ReadSettings(), saved) << "loading the defaults does not touch the flash";
}

TEST_F(FlashTest, FailedSaveKeepsTheOldFlash) {
  ChangeSettings(0, 200, "BUS-4");
  sim::FailFunction("SetFlashUpdate");
  EXPECT_EQ(SetFlashUpdate(), 0);
  sim::ClearFailures();
  // Flash still holds the defaults here, so loading them gives the Snapshot to expect after the
  // restart. "BUS-4" would appear if the failed save had written anything.
  ASSERT_EQ(SetLoadDefault(), 1);
  const Snapshot defaults = ReadSettings();
  sim::PowerCycle();
  EXPECT_EQ(ReadSettings(), defaults);
}

}  // namespace
