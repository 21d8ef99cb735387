#include <QTest>
#include <chrono>

#include "UtilityFixture.h"
#include "pages/DialogConfigTab3.h"
#include "resources/ConfigTab3Template.h"

namespace kmr4150::test {
namespace {

using namespace config_tab3;

constexpr int kTab = 2;

class ConfigTab3Test : public UtilityFixture {
 protected:
  CDialogConfigTab3& Page() const { return PageAt<CDialogConfigTab3>(kTab); }
};

QStringList Numbers(int count) {
  QStringList items;
  for (int i = 0; i < count; ++i) items << QString::number(i);
  return items;
}

TEST_F(ConfigTab3Test, ChoiceListsKeepTheirOrderAndStartAtTheFirstItem) {
  const QStringList onOff{"Disable", "Enable"};
  const struct {
    ComboId id;
    QStringList items;
  } lists[] = {
      {kVoltageLevelChoice,
       {"11.5V  10.5V    23.0V   21.0V", "12.0V  11.0V    24.0V   22.0V",
        "12.5V  11.0V    25.0V   22.0V", "12.5V  11.5V    25.0V   23.0V"}},
      {kDelayOffChoice, onOff},
      {kDelayOnChoice, onOff},
      {kPowerOffTimeChoice,
       {"20 Sec", "1 Min", "5 Mins", "10 Mins", "30 Mins", "1 Hour", "6 Hours", "18 Hours"}},
      {kPowerOnTimeChoice,
       {"10 Sec", "30 Sec", "1Min", "5 Mins", "10 Mins", "15 Mins", "30 Mins", "1 Hour"}},
      {kAlarmChoice, onOff},
      {kAlarmHourChoice, Numbers(24)},
      {kAlarmMinuteChoice, Numbers(60)},
      {kAlarmSecondChoice, Numbers(60)},
  };
  Start();
  for (const auto& list : lists) {
    QComboBox& combo = Combo(list.id, kTab);
    EXPECT_EQ(Items(combo), list.items) << list.id.value;
    EXPECT_EQ(combo.currentIndex(), 0) << list.id.value;
  }
}

TEST_F(ConfigTab3Test, VoltageLevelFieldIsReadOnlyAndCentred) {
  Start();
  auto& field = Control<QLineEdit>(kVoltageLevelStatus, kTab);
  EXPECT_TRUE(field.isReadOnly());
  EXPECT_EQ(field.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(Control<QLineEdit>(kPowerTypeStatus, kTab).alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
}

TEST_F(ConfigTab3Test, ValuesAreShownAsTheirTextsWhichDifferFromTheListsInPlaces) {
  // The voltage level's field is a centred one.
  const std::vector<Reading> readings = {
      {"GetStartupShutdownOption", {0}, {{kVoltageLevelStatus, "11.5V  10.5V    23.0V   21.0V"}}},
      {"GetStartupShutdownOption", {3}, {{kVoltageLevelStatus, "12.5V  11.5V    25.0V   23.0V"}}},
      {"GetStartupShutdownOption", {4}, {{kVoltageLevelStatus, "Undefined"}}},
      {"GetStartupShutdownOption", {-1}, {{kVoltageLevelStatus, "Undefined"}}},
      {"GetPowerType", {0}, {{kPowerTypeStatus, "9~36V(default)"}}},
      {"GetPowerType", {1}, {{kPowerTypeStatus, "Reserved(9~36)"}}},
      {"GetPowerType", {2}, {{kPowerTypeStatus, "24V"}}},
      {"GetPowerType", {3}, {{kPowerTypeStatus, "12V"}}},
      {"GetPowerType", {4}, {{kPowerTypeStatus, "Undefined"}}},
      // Power-off time, power-on time, delay off, delay on.
      {"GetDelayTimeOption",
       {0, 0, 0, 1},
       {{kPowerOffTimeStatus, "20 sec"},
        {kPowerOnTimeStatus, "10 sec"},
        {kDelayOffStatus, "Disable"},
        {kDelayOnStatus, "Enable"}}},
      {"GetDelayTimeOption",
       {1, 1, 1, 0},
       {{kPowerOffTimeStatus, "1 Min"},
        {kPowerOnTimeStatus, "30 sec"},
        {kDelayOffStatus, "Enable"},
        {kDelayOnStatus, "Disable"}}},
      {"GetDelayTimeOption",
       {7, 2, 2, -1},
       {{kPowerOffTimeStatus, "18 Hours"},
        {kPowerOnTimeStatus, "1 Min"},
        {kDelayOffStatus, "Undefined"},
        {kDelayOnStatus, "Undefined"}}},
      {"GetDelayTimeOption",
       {8, 7, 0, 0},
       {{kPowerOffTimeStatus, "Undefined"},
        {kPowerOnTimeStatus, "1 Hour"},
        {kDelayOffStatus, "Disable"},
        {kDelayOnStatus, "Disable"}}},
      {"GetDelayTimeOption",
       {-1, 8, 0, 0},
       {{kPowerOffTimeStatus, "Undefined"}, {kPowerOnTimeStatus, "Undefined"}}},
      {"GetAlarmTimer",
       {6, 30, 0},
       {{kAlarmHourStatus, "6"}, {kAlarmMinuteStatus, "30"}, {kAlarmSecondStatus, "0"}}},
      {"GetAlarmTimer",
       {25, 61, 99},
       {{kAlarmHourStatus, "25"}, {kAlarmMinuteStatus, "61"}, {kAlarmSecondStatus, "99"}}},
      {"GetRTCStatus", {1}, {{kAlarmStatus, "Enable"}}},
      {"GetRTCStatus", {2}, {{kAlarmStatus, "Undefined"}}},
  };
  StartOnPage(kTab);
  CDialogConfigTab3& page = Page();
  ExpectReadingsShown(readings, kTab, [&page] {
    page.ReadStartupShutdownOption();
    page.ReadPowerType();
    page.ReadDelayTimeOption();
    page.ReadAlarmTimer();
    page.ReadRTCStatus();
  });
}

const SetCommand kSetCommands[] = {
    {kSetVoltageLevel,
     "SetStartupShutdownOption",
     {{kVoltageLevelChoice, 2}},
     {2},
     "Set Startup Shutdown Option Success.",
     "Set Startup Shutdown Option Failed!!!",
     "GetStartupShutdownOption",
     {{kVoltageLevelStatus, "12.5V  11.0V    25.0V   22.0V"}}},
    // "5 Mins" power off, delay off on, "1 Hour" power on, delay on off: the setter takes
    // time and state interleaved.
    {kSetDelayTime,
     "SetDelayTimeOption",
     {{kPowerOffTimeChoice, 2}, {kDelayOffChoice, 1}, {kPowerOnTimeChoice, 7}, {kDelayOnChoice, 0}},
     {2, 1, 7, 0},
     "Set Delay Time Option Success.",
     "Set Delay Time Option Failed!!!",
     "GetDelayTimeOption",
     {{kPowerOffTimeStatus, "5 Mins"},
      {kDelayOffStatus, "Enable"},
      {kPowerOnTimeStatus, "1 Hour"},
      {kDelayOnStatus, "Disable"}}},
    {kSetDelayTime,
     "SetDelayTimeOption",
     {{kPowerOffTimeChoice, 0}, {kDelayOffChoice, 0}, {kPowerOnTimeChoice, 2}, {kDelayOnChoice, 1}},
     {0, 0, 2, 1},
     "Set Delay Time Option Success.",
     "Set Delay Time Option Failed!!!",
     "GetDelayTimeOption",
     {{kPowerOffTimeStatus, "20 sec"},
      {kDelayOffStatus, "Disable"},
      {kPowerOnTimeStatus, "1 Min"},
      {kDelayOnStatus, "Enable"}}},
    {kSetAlarm,
     "SetRTCControl",
     {{kAlarmChoice, 1}},
     {1},
     "Set RTC Control Success.",
     "Set RTC Control Failed!!!",
     "GetRTCStatus",
     {{kAlarmStatus, "Enable"}}},
};

TEST_F(ConfigTab3Test, SetCommandsPassTheSelectionsReportAndRereadTheirGroupOnlyOnSuccess) {
  for (const SetCommand& command : kSetCommands) ExpectSetFailsThenSucceeds(command, kTab);
}

TEST_F(ConfigTab3Test, SetWithoutSelectionPassesMinusOneUnchanged) {
  StartOnPage(kTab);
  Combo(kPowerOffTimeChoice, kTab).setCurrentIndex(-1);
  Combo(kDelayOnChoice, kTab).setEditText("Sometimes");  // typed over: names no item
  Click(kSetDelayTime, kTab);
  EXPECT_EQ(LastCall("SetDelayTimeOption").args, (std::vector<std::int64_t>{-1, 0, 0, -1}));
  EXPECT_EQ(Status(), "Set Delay Time Option Failed!!!");
}

// Through the user's own keys and mouse: the clock first, from the local time of day, then
// the chosen wake-up time, then its re-read.
TEST_F(ConfigTab3Test, SetAlarmTimerSetsTheClockToTheLocalTimeThenTheWakeUpTime) {
  clock.Set(QDateTime(QDate(2026, 12, 14), QTime(14, 5, 9)));
  StartOnPage(kTab);
  QComboBox& hour = Combo(kAlarmHourChoice, kTab);
  hour.setFocus();
  for (int i = 0; i < 6; ++i) QTest::keyClick(&hour, Qt::Key_Down);
  ASSERT_EQ(hour.currentText(), "6");
  Combo(kAlarmMinuteChoice, kTab).setCurrentIndex(30);

  QTest::mouseClick(&Control<QPushButton>(kSetAlarmTimer, kTab), Qt::LeftButton);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetRTCTimer", "SetAlarmTimer", "GetAlarmTimer"}));
  EXPECT_EQ(LastCall("SetRTCTimer").args, (std::vector<std::int64_t>{14, 5, 9}));
  EXPECT_EQ(LastCall("SetAlarmTimer").args, (std::vector<std::int64_t>{6, 30, 0}));
  EXPECT_EQ(sim::RtcTimeOfDay(),
            std::chrono::hours(14) + std::chrono::minutes(5) + std::chrono::seconds(9));
  EXPECT_EQ(Status(), "Set Alarm Timer Success.");
  EXPECT_EQ(Text(kAlarmHourStatus, kTab), "6");
  EXPECT_EQ(Text(kAlarmMinuteStatus, kTab), "30");
  EXPECT_EQ(Text(kAlarmSecondStatus, kTab), "0");
}

TEST_F(ConfigTab3Test, FailedClockStopsBeforeTheWakeUpTimeAndAFailedWakeUpTimeRereadsNothing) {
  const struct {
    const char* failing;
    std::vector<std::string> calls;
    const char* status;
  } cases[] = {
      {"SetRTCTimer", {"SetRTCTimer"}, "Set RTC Timer Failed!!!"},
      {"SetAlarmTimer", {"SetRTCTimer", "SetAlarmTimer"}, "Set Alarm Timer Failed!!!"},
  };
  ASSERT_TRUE(sim::SetOutputs("GetAlarmTimer", {1, 2, 3}));
  StartOnPage(kTab);
  Combo(kAlarmHourChoice, kTab).setCurrentIndex(23);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    sim::ClearFailures();
    sim::FailFunction(c.failing);
    sim::ClearJournal();
    Click(kSetAlarmTimer, kTab);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(Text(kAlarmHourStatus, kTab), "1");
  }
}

TEST_F(ConfigTab3Test, GetRereadsOnlyThePowerTypeAndNeverWritesTheStatusLine) {
  StartOnPage(kTab);
  ASSERT_TRUE(sim::SetOutputs("GetPowerType", {3}));
  ASSERT_TRUE(sim::SetOutputs("GetStartupShutdownOption", {2}));
  const QString level = Text(kVoltageLevelStatus, kTab);
  dialog->StatusLine().setText("unchanged");

  Click(kGetPowerType, kTab);
  EXPECT_EQ(Calls(), std::vector<std::string>{"GetPowerType"});
  EXPECT_EQ(Text(kPowerTypeStatus, kTab), "12V");
  EXPECT_EQ(Text(kVoltageLevelStatus, kTab), level);
  EXPECT_EQ(Status(), "unchanged");

  sim::FailFunction("GetPowerType");
  Click(kGetPowerType, kTab);
  EXPECT_EQ(Text(kPowerTypeStatus, kTab), "?");
  EXPECT_EQ(Status(), "unchanged");
}

}  // namespace
}  // namespace kmr4150::test
