#include <functional>
#include <string>
#include <vector>

#include "BoardFixture.h"

namespace {

struct SetterCase {
  std::string setter;
  std::function<int32_t()> set;  // sets values that differ from the defaults
  std::function<int32_t(std::vector<int32_t>&)> get;
  std::vector<int32_t> expected;
};

int32_t Read1(int32_t (*getter)(int32_t*), std::vector<int32_t>& out) {
  out.assign(1, -99);
  return getter(&out[0]);
}

const std::vector<SetterCase>& IntegerCases() {
  static const std::vector<SetterCase> cases{
      {"SetWWANControl",
       [] { return SetWWANControl(0, 1, 0); },
       [](auto& v) {
         v.assign(3, -99);
         return GetWWANStatus(&v[0], &v[1], &v[2]);
       },
       {0, 1, 0}},
      {"SetWiFiControl",
       [] { return SetWiFiControl(0, 1, 0, 1); },
       [](auto& v) {
         v.assign(4, -99);
         return GetWiFiStatus(&v[0], &v[1], &v[2], &v[3]);
       },
       {0, 1, 0, 1}},
      {"SetBTControl",
       [] { return SetBTControl(1, 0); },
       [](auto& v) {
         v.assign(2, -99);
         return GetBTStatus(&v[0], &v[1]);
       },
       {1, 0}},
      {"SetGPSControl",
       [] { return SetGPSControl(0); },
       [](auto& v) { return Read1(GetGPSStatus, v); },
       {0}},
      {"SetWatchdogTimer",
       [] { return SetWatchdogTimer(255); },
       [](auto& v) {
         v.assign(2, -99);
         return GetWatchdogConfig(&v[0], &v[1]);
       },
       {0, 255}},
      {"SetWatchdogControl",
       [] { return SetWatchdogControl(1); },
       [](auto& v) {
         v.assign(2, -99);
         return GetWatchdogConfig(&v[0], &v[1]);
       },
       {1, 255}},
      {"SetGPOControl",
       [] { return SetGPOControl(0, 1, 0, 0); },
       [](auto& v) {
         v.assign(4, -99);
         return GetGPOStatus(&v[0], &v[1], &v[2], &v[3]);
       },
       {0, 1, 0, 0}},
      {"SetSIMCardSelect",
       [] { return SetSIMCardSelect(1, 1); },
       [](auto& v) {
         v.assign(2, -99);
         return GetSIMCardStatus(&v[0], &v[1]);
       },
       {1, 1}},
      {"SetProgramLEDControl",
       [] { return SetProgramLEDControl(1); },
       [](auto& v) { return Read1(GetProgramLEDStatus, v); },
       {1}},
      {"SetWakeOnLanControl",
       [] { return SetWakeOnLanControl(1); },
       [](auto& v) { return Read1(GetWakeOnLanStatus, v); },
       {1}},
      {"SetExternal12VControl",
       [] { return SetExternal12VControl(1); },
       [](auto& v) { return Read1(GetExternal12VStatus, v); },
       {1}},
      {"SetExternal5VControl",
       [] { return SetExternal5VControl(1); },
       [](auto& v) { return Read1(GetExternal5VStatus, v); },
       {1}},
      {"SetStartupShutdownOption",
       [] { return SetStartupShutdownOption(3); },
       [](auto& v) { return Read1(GetStartupShutdownOption, v); },
       {3}},
      // The setter interleaves times and states; the getter gives both times first.
      {"SetDelayTimeOption",
       [] { return SetDelayTimeOption(2, 1, 7, 0); },
       [](auto& v) {
         v.assign(4, -99);
         return GetDelayTimeOption(&v[0], &v[1], &v[2], &v[3]);
       },
       {2, 7, 1, 0}},
      {"SetAlarmTimer",
       [] { return SetAlarmTimer(23, 59, 58); },
       [](auto& v) {
         v.assign(3, -99);
         return GetAlarmTimer(&v[0], &v[1], &v[2]);
       },
       {23, 59, 58}},
      {"SetRTCControl",
       [] { return SetRTCControl(1); },
       [](auto& v) { return Read1(GetRTCStatus, v); },
       {1}},
      {"SetServerPort",
       [] { return SetServerPort(65535); },
       [](auto& v) { return Read1(Get3GServerPort, v); },
       {65535}},
      {"SetTrackerControl",
       [] { return SetTrackerControl(1); },
       [](auto& v) { return Read1(GetTrackerStatus, v); },
       {1}},
      {"SetTrackerMode",
       [] { return SetTrackerMode(1); },
       [](auto& v) { return Read1(GetTrackerMode, v); },
       {1}},
      {"SetTrackerDelayTime",
       [] { return SetTrackerDelayTime(420); },
       [](auto& v) { return Read1(GetTrackerDelayTime, v); },
       {420}},
      {"SetTrackerResponseTime",
       [] { return SetTrackerResponseTime(43200); },
       [](auto& v) { return Read1(GetTrackerResponseTime, v); },
       {43200}},
      {"SetTrackerThreshtap",
       [] { return SetTrackerThreshtap(255); },
       [](auto& v) { return Read1(GetTrackerThreshtap, v); },
       {255}},
      {"SetTrackerAngle",
       [] { return SetTrackerAngle(222); },
       [](auto& v) { return Read1(GetTrackerAngle, v); },
       {222}},
      {"SetSMSControl",
       [] { return SetSMSControl(1); },
       [](auto& v) { return Read1(GetSMSStatus, v); },
       {1}},
      {"SetSMSCodingType",
       [] { return SetSMSCodingType(1); },
       [](auto& v) { return Read1(GetSMSCodingType, v); },
       {1}},
  };
  return cases;
}

TEST_F(BoardTest, EverySetterChangesWhatItsGetterReports) {
  for (const auto& c : IntegerCases()) {
    SCOPED_TRACE(c.setter);
    std::vector<int32_t> before;
    ASSERT_EQ(c.get(before), 1);
    EXPECT_NE(before, c.expected) << "the case must move away from the default";
    ASSERT_EQ(c.set(), 1);
    std::vector<int32_t> after;
    ASSERT_EQ(c.get(after), 1);
    EXPECT_EQ(after, c.expected);
  }
}

struct RefusedCase {
  std::string setter;
  std::function<int32_t()> set;
};

TEST_F(BoardTest, ValuesOutsideTheListsAreRefusedAndChangeNothing) {
  // What a program sends for a choice list without a selection, and values past the ends.
  const std::vector<RefusedCase> cases{
      {"SetWWANControl", [] { return SetWWANControl(-1, 0, 0); }},
      {"SetWiFiControl", [] { return SetWiFiControl(1, 1, 2, 1); }},
      {"SetBTControl", [] { return SetBTControl(0, -1); }},
      {"SetGPSControl", [] { return SetGPSControl(2); }},
      {"SetWatchdogControl", [] { return SetWatchdogControl(-1); }},
      {"SetWatchdogTimer", [] { return SetWatchdogTimer(2); }},
      {"SetWatchdogTimer", [] { return SetWatchdogTimer(256); }},
      {"SetGPOControl", [] { return SetGPOControl(1, 1, 1, -1); }},
      {"SetSIMCardSelect", [] { return SetSIMCardSelect(2, 0); }},
      {"SetStartupShutdownOption", [] { return SetStartupShutdownOption(4); }},
      {"SetDelayTimeOption", [] { return SetDelayTimeOption(8, 0, 0, 0); }},
      {"SetDelayTimeOption", [] { return SetDelayTimeOption(0, 0, -1, 0); }},
      {"SetAlarmTimer", [] { return SetAlarmTimer(24, 0, 0); }},
      {"SetAlarmTimer", [] { return SetAlarmTimer(0, 60, 0); }},
      {"SetRTCTimer", [] { return SetRTCTimer(0, 0, 60); }},
      {"SetServerPort", [] { return SetServerPort(65536); }},
      {"SetTrackerMode", [] { return SetTrackerMode(-1); }},
      {"SetTrackerDelayTime", [] { return SetTrackerDelayTime(0); }},
      {"SetTrackerThreshtap", [] { return SetTrackerThreshtap(256); }},
      {"SetTrackerAngle", [] { return SetTrackerAngle(-1); }},
      {"SetSMSCodingType", [] { return SetSMSCodingType(2); }},
      {"Set3GDNS", [] { return Set3GDNS(2, "1.2.3.4", 7); }},
      {"Set3GDNS", [] { return Set3GDNS(0, "10.0.0", 6); }},
      {"Set3GDNS", [] { return Set3GDNS(0, "10.0.0.300", 10); }},
      {"SetServerIP", [] { return SetServerIP("1.2.3.4.5", 9); }},
      {"SetServerIP", [] { return SetServerIP("a.b.c.d", 7); }},
      {"SetPhoneNumber", [] { return SetPhoneNumber(10, "123", 1); }},
      {"SetPhoneNumber", [] { return SetPhoneNumber(-1, "123", 1); }},
      {"SetMachineName", [] { return SetMachineName("0123456789abcdef", 16); }},
      {"Set3GAPN", [] { return Set3GAPN(nullptr, 3); }},
      {"Set3GAPN", [] { return Set3GAPN("apn", -1); }},
  };
  const auto snapshot = [] {
    std::vector<int32_t> values(12);
    GetWWANStatus(&values[0], &values[1], &values[2]);
    GetWatchdogConfig(&values[3], &values[4]);
    GetDelayTimeOption(&values[5], &values[6], &values[7], &values[8]);
    GetAlarmTimer(&values[9], &values[10], &values[11]);
    char text[17] = {};
    Get3GDNS(0, text, 17);
    std::string all(text);
    Get3GServerIP(text, 17);
    all += text;
    GetMachineName(text, 16);
    all += text;
    return std::make_pair(values, all);
  };
  const auto before = snapshot();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setter);
    EXPECT_EQ(c.set(), 0);
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(kmr4150::sim::RtcTimeOfDay(), std::chrono::seconds(0));
}

TEST_F(BoardTest, TextSettersChangeTheirGetters) {
  ASSERT_EQ(Set3GAPN("fleet.example", 13), 1);
  ASSERT_EQ(Set3GDNS(0, "10.1.2.3", 8), 1);
  ASSERT_EQ(Set3GDNS(1, "255.255.255.255", 15), 1);
  ASSERT_EQ(SetServerIP("0.0.0.0", 7), 1);
  ASSERT_EQ(SetMachineName("TRUCK-17", 8), 1);
  char number[20] = "+491701234567";
  ASSERT_EQ(SetPhoneNumber(4, number, 1), 1);

  char apn[65] = {};
  char dns1[17] = {};
  char dns2[17] = {};
  char server[17] = {};
  char name[16] = {};
  char slot4[20] = {};
  char slot3[20] = {};
  ASSERT_EQ(Get3GAPN(apn, 65), 1);
  ASSERT_EQ(Get3GDNS(0, dns1, 17), 1);
  ASSERT_EQ(Get3GDNS(1, dns2, 17), 1);
  ASSERT_EQ(Get3GServerIP(server, 17), 1);
  ASSERT_EQ(GetMachineName(name, 16), 1);
  ASSERT_EQ(GetPhoneNumber(4, slot4, 1), 1);
  ASSERT_EQ(GetPhoneNumber(3, slot3, 1), 1);
  EXPECT_STREQ(apn, "fleet.example");
  EXPECT_STREQ(dns1, "10.1.2.3");
  EXPECT_STREQ(dns2, "255.255.255.255");
  EXPECT_STREQ(server, "0.0.0.0");
  EXPECT_STREQ(name, "TRUCK-17");
  EXPECT_STREQ(slot4, "+491701234567");
  EXPECT_STREQ(slot3, "") << "the other slots keep their numbers";
}

TEST_F(BoardTest, RealTimeClockRunsFromTheTimeSet) {
  ASSERT_EQ(SetRTCTimer(23, 59, 50), 1);
  EXPECT_EQ(kmr4150::sim::RtcTimeOfDay(),
            std::chrono::hours(23) + std::chrono::minutes(59) + std::chrono::seconds(50));
  kmr4150::sim::AdvanceClock(std::chrono::seconds(15));
  EXPECT_EQ(kmr4150::sim::RtcTimeOfDay(), std::chrono::seconds(5)) << "wraps at midnight";
}

}  // namespace
