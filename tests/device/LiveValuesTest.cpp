/*
 * Checks that the simulated board's measurements behave like real ones as its clock is moved by
 * hand. One table lists the getters with their plausible bounds, and the first test samples them
 * all over a simulated minute. The others fix values through SetOutputs and check that these stand
 * still and that the readings depending on them follow. No test waits for real time; AdvanceClock
 * alone moves the values on.
 */
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BoardFixture.h"

namespace {

namespace sim = kmr4150::sim;
using namespace std::chrono_literals;

struct LiveCase {
  std::string getter;
  int32_t (*read)(int32_t*);
  int32_t min;  // plausible bounds of the quantity
  int32_t max;
};

const std::vector<LiveCase>& LiveCases() {
  static const std::vector<LiveCase> cases{
      {"GetSupplyVoltage", GetSupplyVoltage, 9000, 36000},               // mV, 9~36 V input
      {"GetInputFrequency", GetInputFrequency, 1, 1000},                 // Hz
      {"GetBackupBatteryVoltage", GetBackupBatteryVoltage, 3000, 4300},  // mV, one lithium cell
      {"GetBackupBatteryTemperature", GetBackupBatteryTemperature, -20, 60},
      {"GetBackupBatteryStatus", GetBackupBatteryStatus, 0, 4},
      {"GetPSETemperature", GetPSETemperature, 0, 85},
      {"GetPort1PowerConsumption", GetPort1PowerConsumption, 0, 30},  // W per PoE+ port
      {"GetPort2PowerConsumption", GetPort2PowerConsumption, 0, 30},
      {"GetTotalConsumption", GetTotalConsumption, 0, 60},
  };
  return cases;
}

using LiveValuesTest = BoardTest;

TEST_F(LiveValuesTest, LiveValuesMoveAndStayInRange) {
  std::vector<std::vector<int32_t>> seen(LiveCases().size());
  // 240 ticks of 250 ms make the 60 s in which each value has to change.
  for (int tick = 0; tick < 240; ++tick) {
    for (std::size_t i = 0; i < LiveCases().size(); ++i) {
      // Lies below each minimum in the table, so a getter that reports success without writing
      // fails the range check.
      int32_t value = -12345;
      ASSERT_EQ(LiveCases()[i].read(&value), 1) << LiveCases()[i].getter;
      seen[i].push_back(value);
    }
    int32_t port1 = 0, port2 = 0, total = 0;
    GetPort1PowerConsumption(&port1);
    GetPort2PowerConsumption(&port2);
    GetTotalConsumption(&total);
    // The clock stands still between the three reads, so the sum must match exactly.
    ASSERT_EQ(total, port1 + port2);
    sim::AdvanceClock(250ms);
  }
  for (std::size_t i = 0; i < LiveCases().size(); ++i) {
    const auto& c = LiveCases()[i];
    const auto [low, high] = std::ranges::minmax(seen[i]);
    EXPECT_GE(low, c.min) << c.getter;
    EXPECT_LE(high, c.max) << c.getter;
    // Strictly less: a value that stayed the same for the whole minute fails even when it is in
    // range.
    EXPECT_LT(low, high) << c.getter << " should move over a minute";
  }
}

TEST_F(LiveValuesTest, ValueSetByTheControlInterfaceStopsMoving) {
  // Within the range of the live value, so the range alone would not show that it was fixed; only
  // the equality on each tick does.
  ASSERT_TRUE(sim::SetOutputs("GetSupplyVoltage", {12345}));
  ASSERT_TRUE(sim::SetOutputs("GetBackupBatteryTemperature", {-5}));
  for (int tick = 0; tick < 20; ++tick) {
    int32_t millivolts = 0;
    int32_t celsius = 0;
    ASSERT_EQ(GetSupplyVoltage(&millivolts), 1);
    ASSERT_EQ(GetBackupBatteryTemperature(&celsius), 1);
    EXPECT_EQ(millivolts, 12345);
    EXPECT_EQ(celsius, -5);
    sim::AdvanceClock(1s);
  }
}

TEST_F(LiveValuesTest, ReadingsFollowTheBoardState) {
  ASSERT_TRUE(sim::SetOutputs("GetIgnitionStatus", {0}));
  ASSERT_TRUE(sim::SetOutputs("GetPort2Status", {0}));
  for (int tick = 0; tick < 20; ++tick) {
    // port2 starts at -1, so the 0 expected below must have been written by the getter.
    int32_t status = 0, port1 = 0, port2 = -1, total = 0;
    ASSERT_EQ(GetBackupBatteryStatus(&status), 1);
    ASSERT_EQ(GetPort1PowerConsumption(&port1), 1);
    ASSERT_EQ(GetPort2PowerConsumption(&port2), 1);
    ASSERT_EQ(GetTotalConsumption(&total), 1);
    EXPECT_EQ(status, 3) << "without ignition the battery discharges";
    EXPECT_EQ(port2, 0) << "a port without power draws nothing";
    EXPECT_GT(port1, 0);
    // With port 2 at 0 W the total is the draw of port 1 alone.
    EXPECT_EQ(total, port1);
    sim::AdvanceClock(700ms);
  }
}

}  // namespace
