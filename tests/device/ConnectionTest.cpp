/*
 * Checks which functions need a connection to the board and what opens and ends one. A table with
 * a call of each kind of MCU function is run before Connect, while connected and after Disconnect,
 * and the result must follow the connection: 0, 1, 0. The library's own functions have to work
 * without one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KMR4150.h"
#include "KMR4150SimControl.h"

namespace {

namespace sim = kmr4150::sim;

// BoardTest is not used here because it connects in SetUp, and these tests have to start
// disconnected.
class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(); }
  void TearDown() override { sim::Reset(); }
};

void OnBattery(int32_t) {}
void OnAlarm(int32_t) {}
void OnKey() {}

// One call of each kind of MCU function: integer getter, setter, text getter,
// text setter, accelerometer, storage.
const std::vector<std::pair<std::string, std::function<int32_t()>>>& McuCalls() {
  // Arguments are valid and outputs have room, so the missing connection is the only reason left
  // for a 0.
  static const std::vector<std::pair<std::string, std::function<int32_t()>>> calls{
      {"GetSupplyVoltage",
       [] {
         int32_t v = 0;
         return GetSupplyVoltage(&v);
       }},
      {"GetWWANStatus",
       [] {
         int32_t a = 0, b = 0, c = 0;
         return GetWWANStatus(&a, &b, &c);
       }},
      {"SetGPSControl", [] { return SetGPSControl(0); }},
      {"GetIMEI",
       [] {
         char t[32] = {};
         return GetIMEI(t, 32);
       }},
      {"SetMachineName", [] { return SetMachineName("X", 1); }},
      {"GetGsensorData",
       [] {
         uint8_t b[1] = {};
         return GetGsensorData(0, b, 1);
       }},
      {"SetFlashUpdate", [] { return SetFlashUpdate(); }},
      {"SetLoadDefault", [] { return SetLoadDefault(); }},
      {"Disconnect", [] { return Disconnect(); }},
  };
  return calls;
}

TEST_F(ConnectionTest, McuAnswersOnlyBetweenConnectAndDisconnect) {
  for (const auto& [name, call] : McuCalls()) EXPECT_EQ(call(), 0) << name << " before Connect";

  ASSERT_EQ(Connect(), 1);
  EXPECT_EQ(Connect(), 1) << "connecting again keeps the connection";
  for (const auto& [name, call] : McuCalls()) {
    // Disconnect would end the connection for the calls around it, so it is left out here and
    // checked on its own after the loop.
    if (name != "Disconnect") {
      EXPECT_EQ(call(), 1) << name << " while connected";
    }
  }

  ASSERT_EQ(Disconnect(), 1);
  for (const auto& [name, call] : McuCalls()) EXPECT_EQ(call(), 0) << name << " after Disconnect";
}

TEST_F(ConnectionTest, LibraryFunctionsWorkWithoutConnection) {
  char bios[32] = {};
  // Success is tested as "not 0" here, unlike the functions that must return exactly 1.
  EXPECT_NE(Get_BIOS_Version(bios, 32), 0);
  EXPECT_STREQ(bios, "R1.07");
  // Starts at -1 because 0 is an expected answer: a minor version left unwritten would otherwise
  // pass.
  int32_t major = -1;
  int32_t minor = -1;
  EXPECT_EQ(Get_DLL_Version(&major, &minor), 1);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 0);
  EXPECT_EQ(RegisterBatteryCallBackFunction(OnBattery), 1);
  EXPECT_EQ(RegisterSystemAlarmCallBackFunction(OnAlarm), 1);
  EXPECT_EQ(RegisterKeyCallBackFunction(OnKey), 1);
}

TEST_F(ConnectionTest, RefusedConnectLeavesTheBoardDisconnected) {
  sim::SetConnectFails(true);
  EXPECT_NE(Connect(), 1);
  int32_t millivolts = 0;
  EXPECT_EQ(GetSupplyVoltage(&millivolts), 0);

  // The refusal lasts until it is switched off; after that a plain Connect is enough, with no
  // Reset between.
  sim::SetConnectFails(false);
  EXPECT_EQ(Connect(), 1);
  EXPECT_EQ(GetSupplyVoltage(&millivolts), 1);
}

TEST_F(ConnectionTest, ResetDisconnects) {
  ASSERT_EQ(Connect(), 1);
  // Reset drops the connection without a call to Disconnect, so a test that resets midway has to
  // connect again.
  sim::Reset();
  int32_t millivolts = 0;
  EXPECT_EQ(GetSupplyVoltage(&millivolts), 0);
}

}  // namespace
