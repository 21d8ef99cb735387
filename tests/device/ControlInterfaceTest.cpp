/*
 * Tests the simulator's control side against the device functions: what it records of their calls,
 * and how it forces their failures, outputs, texts and time. Most tests set something through sim
 * and then read it back through the public getters, on the connected board with a frozen clock
 * from BoardTest. Reset has to undo all of it, which the last test checks.
 */
#include <chrono>
#include <string>
#include <vector>

#include "BoardFixture.h"

namespace {

namespace sim = kmr4150::sim;

using ControlInterfaceTest = BoardTest;

TEST_F(ControlInterfaceTest, JournalRecordsEveryCallInOrderWithItsInputs) {
  // SetUp has already called Connect; clearing makes GetWWANStatus the first entry.
  sim::ClearJournal();
  const auto start = std::chrono::steady_clock::now();
  int32_t a = 0, b = 0, c = 0;
  ASSERT_EQ(GetWWANStatus(&a, &b, &c), 1);
  ASSERT_EQ(SetWWANControl(1, 0, 1), 1);
  EXPECT_EQ(SetGPSControl(7), 0);
  ASSERT_EQ(Set3GDNS(1, "10.1.2.3", 8), 1);
  // Five UTF-16 units, and the count in the journal stays 5, although the recorded text is UTF-8,
  // where ü and ß take two bytes each.
  const char16_t message[] = u"Grüße";
  ASSERT_EQ(SetSMSContent_Unicode(message, 5), 1);
  uint8_t reg = 0;
  ASSERT_EQ(GetGsensorData(45, &reg, 1), 1);
  char number[20] = "5550100";
  // The last argument is no length: with 1 given, the journal still shows all seven digits.
  ASSERT_EQ(SetPhoneNumber(2, number, 1), 1);
  ASSERT_EQ(Disconnect(), 1);
  EXPECT_EQ(GetGPSStatus(&a), 0);

  const auto entries = sim::Journal();
  struct Expected {
    std::string function;
    std::vector<int64_t> args;
    std::string text;
  };
  // `args` has the numbers passed in, in order, and `text` the string passed in. Output pointers
  // leave no trace, so GetWWANStatus has neither, and GetGsensorData has only its address and
  // count.
  const std::vector<Expected> expected{
      {"GetWWANStatus", {}, ""},        {"SetWWANControl", {1, 0, 1}, ""},
      {"SetGPSControl", {7}, ""},  // refused calls are recorded too
      {"Set3GDNS", {1, 8}, "10.1.2.3"}, {"SetSMSContent_Unicode", {5}, "Grüße"},
      {"GetGsensorData", {45, 1}, ""},  {"SetPhoneNumber", {2, 1}, "5550100"},
      {"Disconnect", {}, ""},           {"GetGPSStatus", {}, ""},
  };
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].function);
    EXPECT_EQ(entries[i].function, expected[i].function);
    EXPECT_EQ(entries[i].args, expected[i].args);
    EXPECT_EQ(entries[i].text, expected[i].text);
    // Entry times are on the real steady clock, not the board's frozen one, and may be equal but
    // never run backwards.
    EXPECT_GE(entries[i].time, i == 0 ? start : entries[i - 1].time);
  }
  sim::ClearJournal();
  EXPECT_TRUE(sim::Journal().empty());
}

TEST_F(ControlInterfaceTest, ForcedFailureReturnsItsResultAndChangesNothing) {
  sim::FailFunction("SetGPSControl", -3);
  // With no result given, the forced one is 0.
  sim::FailFunction("GetHWVersion");
  sim::FailFunction("Get_BIOS_Version", 7);
  EXPECT_EQ(SetGPSControl(0), -3);
  int32_t value = 42;
  EXPECT_EQ(GetHWVersion(&value), 0);
  EXPECT_EQ(value, 42) << "outputs untouched on failure";
  char bios[32] = {};
  // The 7 asked for above does not come through: this function's result is one byte wide, and its
  // failure is always 0.
  EXPECT_EQ(Get_BIOS_Version(bios, 32), 0) << "a one-byte failure is 0";
  EXPECT_EQ(GetGPSStatus(&value), 1);
  EXPECT_EQ(value, 1) << "the failed setter did not switch GPS off";

  sim::ClearFailures();
  EXPECT_EQ(SetGPSControl(0), 1);
  EXPECT_EQ(GetHWVersion(&value), 1);
  EXPECT_NE(Get_BIOS_Version(bios, 32), 0);
}

TEST_F(ControlInterfaceTest, SetOutputsTakesAnyValueUntilASetterChangesIt) {
  ASSERT_TRUE(sim::SetOutputs("GetWWANStatus", {1, 0, 2}));
  ASSERT_TRUE(sim::SetOutputs("GetHWVersion", {25}));
  int32_t a = 0, b = 0, c = 0, hw = 0;
  ASSERT_EQ(GetWWANStatus(&a, &b, &c), 1);
  ASSERT_EQ(GetHWVersion(&hw), 1);
  EXPECT_EQ((std::vector{a, b, c}), (std::vector{1, 0, 2}));
  EXPECT_EQ(hw, 25);

  // The setter's three values replace the forced ones, so SetOutputs changes the board's state and
  // does not pin the getter.
  ASSERT_EQ(SetWWANControl(0, 1, 1), 1);
  ASSERT_EQ(GetWWANStatus(&a, &b, &c), 1);
  EXPECT_EQ((std::vector{a, b, c}), (std::vector{0, 1, 1}));

  // Refused in turn: two values for a getter with three outputs, an unknown name, and a getter
  // that returns text.
  EXPECT_FALSE(sim::SetOutputs("GetWWANStatus", {1, 0}));
  EXPECT_FALSE(sim::SetOutputs("GetNothing", {1}));
  EXPECT_FALSE(sim::SetOutputs("GetIMEI", {1}));
}

TEST_F(ControlInterfaceTest, SetTextAndDllVersionShowInTheirGetters) {
  ASSERT_TRUE(sim::SetText("GetIMEI", "490154203237518"));
  // The middle argument picks the entry, as in the getter. For phone numbers 9 is accepted and 10
  // is not.
  ASSERT_TRUE(sim::SetText("Get3GDNS", 1, "10.0.0"));
  ASSERT_TRUE(sim::SetText("GetPhoneNumber", 9, "112"));
  EXPECT_FALSE(sim::SetText("GetPhoneNumber", 10, "112"));
  EXPECT_FALSE(sim::SetText("GetHWVersion", "B"));
  sim::SetDllVersion(1, 2);

  char imei[32] = {};
  char dns[17] = {};
  char number[20] = {};
  ASSERT_EQ(GetIMEI(imei, 32), 1);
  ASSERT_EQ(Get3GDNS(1, dns, 17), 1);
  ASSERT_EQ(GetPhoneNumber(9, number, 1), 1);
  EXPECT_STREQ(imei, "490154203237518");
  EXPECT_STREQ(dns, "10.0.0");
  EXPECT_STREQ(number, "112");
  int32_t major = 0, minor = 0;
  ASSERT_EQ(Get_DLL_Version(&major, &minor), 1);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 2);
}

TEST_F(ControlInterfaceTest, FrozenClockStandsWhereItIsSetAndMovesOnlyWhenAdvanced) {
  // SetUp froze the clock at 0, so midnight is set at board time 0 and from here the time of day
  // equals the board's clock: 90 s, then 100 s after the advance.
  ASSERT_EQ(SetRTCTimer(0, 0, 0), 1);
  sim::FreezeClock(std::chrono::seconds(90));
  EXPECT_EQ(sim::RtcTimeOfDay(), std::chrono::seconds(90));
  sim::AdvanceClock(std::chrono::seconds(10));
  EXPECT_EQ(sim::RtcTimeOfDay(), std::chrono::seconds(100));
  EXPECT_EQ(sim::RtcTimeOfDay(), std::chrono::seconds(100)) << "no real time reaches the board";
}

TEST_F(ControlInterfaceTest, ResetReturnsToPowerOn) {
  ASSERT_EQ(SetGPSControl(0), 1);
  ASSERT_TRUE(sim::SetOutputs("GetHWVersion", {9}));
  // Two separate ways to make Connect fail; if Reset left either one, the Connect below would not
  // return 1.
  sim::FailFunction("Connect");
  sim::SetConnectFails(true);
  sim::Reset();

  // Looked at before Connect, which would add an entry of its own.
  EXPECT_TRUE(sim::Journal().empty());
  ASSERT_EQ(Connect(), 1) << "failures and the fail flag are cleared";
  int32_t gps = 0, hw = 0;
  ASSERT_EQ(GetGPSStatus(&gps), 1);
  ASSERT_EQ(GetHWVersion(&hw), 1);
  EXPECT_EQ(gps, 1);
  EXPECT_EQ(hw, 1);
}

}  // namespace
