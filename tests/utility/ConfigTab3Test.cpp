#include <QTest>
#include <chrono>

#include "UtilityFixture.h"
#include "pages/DialogConfigTab3.h"

namespace kmr4150::test {
namespace {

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
    int id;
    QStringList items;
  } lists[] = {
      {1007,
       {"11.5V  10.5V    23.0V   21.0V", "12.0V  11.0V    24.0V   22.0V",
        "12.5V  11.0V    25.0V   22.0V", "12.5V  11.5V    25.0V   23.0V"}},
      {1009, onOff},
      {1010, onOff},
      {1011, {"20 Sec", "1 Min", "5 Mins", "10 Mins", "30 Mins", "1 Hour", "6 Hours", "18 Hours"}},
      {1013, {"10 Sec", "30 Sec", "1Min", "5 Mins", "10 Mins", "15 Mins", "30 Mins", "1 Hour"}},
      {1016, onOff},
      {1019, Numbers(24)},
      {1021, Numbers(60)},
      {1023, Numbers(60)},
  };
  Start();
  for (const auto& list : lists) {
    QComboBox& combo = Combo(list.id, kTab);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    EXPECT_EQ(items, list.items) << list.id;
    EXPECT_EQ(combo.currentIndex(), 0) << list.id;
  }
}

TEST_F(ConfigTab3Test, VoltageLevelFieldIsReadOnlyAndCentred) {
  Start();
  auto& field = Control<QLineEdit>(1001, kTab);
  EXPECT_TRUE(field.isReadOnly());
  EXPECT_EQ(field.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(Control<QLineEdit>(1003, kTab).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST_F(ConfigTab3Test, ValuesAreShownAsTheirTextsWhichDifferFromTheListsInPlaces) {
  struct Case {
    const char* getter;
    std::vector<std::int32_t> outputs;  // in the getter's own order
    std::vector<std::pair<int, QString>> fields;
  };
  const Case cases[] = {
      {"GetStartupShutdownOption", {0}, {{1001, "11.5V  10.5V    23.0V   21.0V"}}},
      {"GetStartupShutdownOption", {3}, {{1001, "12.5V  11.5V    25.0V   23.0V"}}},
      {"GetStartupShutdownOption", {4}, {{1001, "Undefined"}}},
      {"GetStartupShutdownOption", {-1}, {{1001, "Undefined"}}},
      {"GetPowerType", {0}, {{1003, "9~36V(default)"}}},
      {"GetPowerType", {1}, {{1003, "Reserved(9~36)"}}},
      {"GetPowerType", {2}, {{1003, "24V"}}},
      {"GetPowerType", {3}, {{1003, "12V"}}},
      {"GetPowerType", {4}, {{1003, "Undefined"}}},
      // Power-off time, power-on time, delay off, delay on.
      {"GetDelayTimeOption",
       {0, 0, 0, 1},
       {{1006, "20 sec"}, {1012, "10 sec"}, {1004, "Disable"}, {1005, "Enable"}}},
      {"GetDelayTimeOption",
       {1, 1, 1, 0},
       {{1006, "1 Min"}, {1012, "30 sec"}, {1004, "Enable"}, {1005, "Disable"}}},
      {"GetDelayTimeOption",
       {7, 2, 2, -1},
       {{1006, "18 Hours"}, {1012, "1 Min"}, {1004, "Undefined"}, {1005, "Undefined"}}},
      {"GetDelayTimeOption",
       {8, 7, 0, 0},
       {{1006, "Undefined"}, {1012, "1 Hour"}, {1004, "Disable"}, {1005, "Disable"}}},
      {"GetDelayTimeOption", {-1, 8, 0, 0}, {{1006, "Undefined"}, {1012, "Undefined"}}},
      {"GetAlarmTimer", {6, 30, 0}, {{1018, "6"}, {1020, "30"}, {1022, "0"}}},
      {"GetAlarmTimer", {25, 61, 99}, {{1018, "25"}, {1020, "61"}, {1022, "99"}}},
      {"GetRTCStatus", {1}, {{1015, "Enable"}}},
      {"GetRTCStatus", {2}, {{1015, "Undefined"}}},
  };
  StartOnPage(kTab);
  CDialogConfigTab3& page = Page();
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::SetOutputs(c.getter, c.outputs)) << c.getter;
    page.ReadStartupShutdownOption();
    page.ReadPowerType();
    page.ReadDelayTimeOption();
    page.ReadAlarmTimer();
    page.ReadRTCStatus();
    for (const auto& [id, text] : c.fields) {
      EXPECT_EQ(Text(id, kTab), text) << c.getter << " field " << id;
    }
  }
}

struct SetCase {
  int button;
  const char* function;
  std::vector<std::pair<int, int>> choices;  // combo and item
  std::vector<std::int64_t> args;            // what the device is passed, in its order
  const char* success;
  const char* failure;
  const char* reRead;
  std::vector<std::pair<int, QString>> shown;  // what the re-read shows
};

const SetCase kSetCases[] = {
    {1002,
     "SetStartupShutdownOption",
     {{1007, 2}},
     {2},
     "Set Startup Shutdown Option Success.",
     "Set Startup Shutdown Option Failed!!!",
     "GetStartupShutdownOption",
     {{1001, "12.5V  11.0V    25.0V   22.0V"}}},
    // "5 Mins" power off, delay off on, "1 Hour" power on, delay on off: the setter takes
    // time and state interleaved.
    {1014,
     "SetDelayTimeOption",
     {{1011, 2}, {1009, 1}, {1013, 7}, {1010, 0}},
     {2, 1, 7, 0},
     "Set Delay Time Option Success.",
     "Set Delay Time Option Failed!!!",
     "GetDelayTimeOption",
     {{1006, "5 Mins"}, {1004, "Enable"}, {1012, "1 Hour"}, {1005, "Disable"}}},
    {1014,
     "SetDelayTimeOption",
     {{1011, 0}, {1009, 0}, {1013, 2}, {1010, 1}},
     {0, 0, 2, 1},
     "Set Delay Time Option Success.",
     "Set Delay Time Option Failed!!!",
     "GetDelayTimeOption",
     {{1006, "20 sec"}, {1004, "Disable"}, {1012, "1 Min"}, {1005, "Enable"}}},
    {1017,
     "SetRTCControl",
     {{1016, 1}},
     {1},
     "Set RTC Control Success.",
     "Set RTC Control Failed!!!",
     "GetRTCStatus",
     {{1015, "Enable"}}},
};

TEST_F(ConfigTab3Test, SetCommandsPassTheSelectionsReportAndRereadTheirGroupOnlyOnSuccess) {
  for (const SetCase& c : kSetCases) {
    SCOPED_TRACE(c.function);
    sim::Reset();
    StartOnPage(kTab);
    for (const auto& [id, item] : c.choices) Combo(id, kTab).setCurrentIndex(item);

    std::vector<QString> before;
    for (const auto& shown : c.shown) before.push_back(Text(shown.first, kTab));
    sim::FailFunction(c.function);
    Click(c.button, kTab);
    EXPECT_EQ(Calls(), std::vector<std::string>{c.function});
    EXPECT_EQ(LastCall(c.function).args, c.args);
    EXPECT_EQ(Status(), c.failure);
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(Text(c.shown[i].first, kTab), before[i]) << c.shown[i].first;
    }

    sim::ClearFailures();
    sim::ClearJournal();
    Click(c.button, kTab);
    EXPECT_EQ(Calls(), (std::vector<std::string>{c.function, c.reRead}));
    EXPECT_EQ(LastCall(c.function).args, c.args);
    EXPECT_EQ(Status(), c.success);
    for (const auto& [id, text] : c.shown) EXPECT_EQ(Text(id, kTab), text) << id;
  }
}

TEST_F(ConfigTab3Test, SetWithoutSelectionPassesMinusOneUnchanged) {
  StartOnPage(kTab);
  Combo(1011, kTab).setCurrentIndex(-1);
  Combo(1010, kTab).setEditText("Sometimes");  // typed over: names no item
  Click(1014, kTab);
  EXPECT_EQ(LastCall("SetDelayTimeOption").args, (std::vector<std::int64_t>{-1, 0, 0, -1}));
  EXPECT_EQ(Status(), "Set Delay Time Option Failed!!!");
}

// Through the user's own keys and mouse: the clock first, from the local time of day, then
// the chosen wake-up time, then its re-read.
TEST_F(ConfigTab3Test, SetAlarmTimerSetsTheClockToTheLocalTimeThenTheWakeUpTime) {
  clock.Set(QDateTime(QDate(2026, 12, 14), QTime(14, 5, 9)));
  StartOnPage(kTab);
  QComboBox& hour = Combo(1019, kTab);
  hour.setFocus();
  for (int i = 0; i < 6; ++i) QTest::keyClick(&hour, Qt::Key_Down);
  ASSERT_EQ(hour.currentText(), "6");
  Combo(1021, kTab).setCurrentIndex(30);

  QTest::mouseClick(&Control<QPushButton>(1024, kTab), Qt::LeftButton);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetRTCTimer", "SetAlarmTimer", "GetAlarmTimer"}));
  EXPECT_EQ(LastCall("SetRTCTimer").args, (std::vector<std::int64_t>{14, 5, 9}));
  EXPECT_EQ(LastCall("SetAlarmTimer").args, (std::vector<std::int64_t>{6, 30, 0}));
  EXPECT_EQ(sim::RtcTimeOfDay(),
            std::chrono::hours(14) + std::chrono::minutes(5) + std::chrono::seconds(9));
  EXPECT_EQ(Status(), "Set Alarm Timer Success.");
  EXPECT_EQ(Text(1018, kTab), "6");
  EXPECT_EQ(Text(1020, kTab), "30");
  EXPECT_EQ(Text(1022, kTab), "0");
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
  Combo(1019, kTab).setCurrentIndex(23);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    sim::ClearFailures();
    sim::FailFunction(c.failing);
    sim::ClearJournal();
    Click(1024, kTab);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(Text(1018, kTab), "1");
  }
}

TEST_F(ConfigTab3Test, GetRereadsOnlyThePowerTypeAndNeverWritesTheStatusLine) {
  StartOnPage(kTab);
  ASSERT_TRUE(sim::SetOutputs("GetPowerType", {3}));
  ASSERT_TRUE(sim::SetOutputs("GetStartupShutdownOption", {2}));
  const QString level = Text(1001, kTab);
  dialog->StatusLine().setText("unchanged");

  Click(1008, kTab);
  EXPECT_EQ(Calls(), std::vector<std::string>{"GetPowerType"});
  EXPECT_EQ(Text(1003, kTab), "12V");
  EXPECT_EQ(Text(1001, kTab), level);
  EXPECT_EQ(Status(), "unchanged");

  sim::FailFunction("GetPowerType");
  Click(1008, kTab);
  EXPECT_EQ(Text(1003, kTab), "?");
  EXPECT_EQ(Status(), "unchanged");
}

}  // namespace
}  // namespace kmr4150::test
