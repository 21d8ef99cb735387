#include <QColor>
#include <QPalette>
#include <QTest>

#include "AlarmRed.h"
#include "UtilityFixture.h"
#include "pages/DialogConfigTab6.h"
#include "resources/ConfigTab6Template.h"

namespace kmr4150::test {
namespace {

using namespace config_tab6;

// Tab indices count from 0, so the page of class 6 sits at index 5.
constexpr int kBattery = 5;

const std::string kStatusCall = "GetBackupBatteryStatus";
const std::string kVoltageCall = "GetBackupBatteryVoltage";
const std::string kTemperatureCall = "GetBackupBatteryTemperature";

class ConfigTab6Test : public UtilityFixture {
 protected:
  CDialogConfigTab6& Page() const {
    return *qobject_cast<CDialogConfigTab6*>(&dialog->Page(kBattery));
  }
  // Shown as far as the page is concerned, whether the page itself is shown or not.
  template <ControlKind Kind>
  bool Shown(ControlId<Kind> id) const {
    // isVisible() would be false for every control while another tab is in front; isHidden() tells
    // only whether the control itself was hidden, so alarms can be checked before the page is ever
    // selected.
    return !Controls(kBattery).Item(id.value)->isHidden();
  }
  // Not simply the opposite of StatusShown(): a page that switched only some of the three controls
  // satisfies neither.
  bool AlarmShown() const { return Shown(kAlarmText) && Shown(kClear) && !Shown(kBatteryStatus); }
  bool StatusShown() const { return !Shown(kAlarmText) && !Shown(kClear) && Shown(kBatteryStatus); }
  // Runs the staged read to its end on the shown page.
  void ShowAndRead() {
    SelectTab(kBattery);
    // The three steps fall at 0, 100 and 200 ms; the first live tick would come at 700 ms, so none
    // slips in.
    timers.Advance(200);
  }
};

TEST_F(ConfigTab6Test, StagedReadThenFirstLiveTickAfter500MsThenEvery200MsRotatingModulo3) {
  StartAndLetConfig1Finish();
  SelectTab(kBattery);
  sim::ClearJournal();
  // The first step is a timer with no delay: it still needs the timers to run once.
  timers.Advance(0);
  EXPECT_EQ(Calls(), std::vector<std::string>{kStatusCall});
  timers.Advance(99);
  EXPECT_EQ(Calls().size(), 1u);
  timers.Advance(1);
  timers.Advance(100);
  EXPECT_EQ(Calls(), (std::vector<std::string>{kStatusCall, kVoltageCall, kTemperatureCall}));

  // The counter is static and its value here is not assumed, so everything below is relative to
  // it.
  const std::uint32_t base = CDialogConfigTab6::LiveTickCounter();
  sim::ClearJournal();
  timers.Advance(499);
  EXPECT_TRUE(Calls().empty()) << "the first live tick waits 500 ms";
  timers.Advance(1);
  ASSERT_EQ(Calls().size(), 1u);
  for (int tick = 2; tick <= 6; ++tick) {
    // Stopping 1 ms short of each period catches a tick that comes early as well as one that comes
    // late.
    timers.Advance(199);
    ASSERT_EQ(Calls().size(), static_cast<std::size_t>(tick - 1));
    timers.Advance(1);
    ASSERT_EQ(Calls().size(), static_cast<std::size_t>(tick));
  }
  const std::string rotation[] = {kStatusCall, kVoltageCall, kTemperatureCall};
  const auto calls = Calls();
  // The counter before a tick picks its query: with base 4 the first tick asks for the voltage (4
  // % 3 = 1), the next for the temperature.
  for (std::size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i], rotation[(base + i) % 3]) << "live tick " << i;
  EXPECT_EQ(CDialogConfigTab6::LiveTickCounter(), base + 6);

  // Hidden, the page queries nothing and its counter stays put.
  SelectTab(7);  // "Event": a page that reads nothing itself
  timers.Advance(1000);
  EXPECT_EQ(CDialogConfigTab6::LiveTickCounter(), base + 6);
  // The journal was not cleared after the six ticks, so a total of 6 means that hiding the page
  // added nothing.
  EXPECT_EQ(CountCalls(kStatusCall) + CountCalls(kVoltageCall) + CountCalls(kTemperatureCall), 6);
}

TEST_F(ConfigTab6Test, ValuesAreShownAsTheirTexts) {
  const std::vector<Reading> readings = {
      {"GetBackupBatteryStatus", 0, kBatteryStatus, "N/A"},
      {"GetBackupBatteryStatus", 1, kBatteryStatus, "Charge Finish."},
      {"GetBackupBatteryStatus", 2, kBatteryStatus, "Charge Now."},
      {"GetBackupBatteryStatus", 3, kBatteryStatus, "Discharge Now."},
      {"GetBackupBatteryStatus", 4, kBatteryStatus, "Charge Stop."},
      {"GetBackupBatteryStatus", 5, kBatteryStatus, "Undefined"},
      {"GetBackupBatteryStatus", -1, kBatteryStatus, "Undefined"},
      {"GetBackupBatteryVoltage", 3700, kBatteryVoltage, "3.7 V"},
      {"GetBackupBatteryVoltage", 12345, kBatteryVoltage, "12.3 V"},
      {"GetBackupBatteryVoltage", 0, kBatteryVoltage, "0.0 V"},
      {"GetBackupBatteryTemperature", -5, kBatteryTemperature, "-5\u00b0C"},
      {"GetBackupBatteryTemperature", 40, kBatteryTemperature, "40\u00b0C"},
  };
  Start();
  ExpectReadingsShown(readings, kBattery, [this] { Click(kUpdate, kBattery); });
  for (const char* getter :
       {"GetBackupBatteryStatus", "GetBackupBatteryVoltage", "GetBackupBatteryTemperature"})
    sim::FailFunction(getter);
  Click(kUpdate, kBattery);
  for (FieldId id : {kBatteryStatus, kBatteryVoltage, kBatteryTemperature})
    EXPECT_EQ(Text(id, kBattery), "?") << id.value;
}

TEST_F(ConfigTab6Test, AlarmBeforeThePageWasShownIsShownInRedUntilClearWhichRereadsTheStatus) {
  // Set up front so that the reread after "Clear" has a recognisable result, "Charge Now.".
  ASSERT_TRUE(sim::SetOutputs("GetBackupBatteryStatus", {2}));
  Start();
  EXPECT_TRUE(StatusShown());
  // The hidden field already carries this text before any alarm, so the test fires code 2, whose
  // text differs.
  EXPECT_EQ(Text(kAlarmText, kBattery), "Low battery");

  sim::FireBatteryAlarm(2);
  DeliverNotifications();
  EXPECT_EQ(CDialogConfigTab6::BatteryAlarmFlag(), 1);
  EXPECT_TRUE(AlarmShown());
  EXPECT_EQ(Text(kAlarmText, kBattery), "Over Temperature");
  const QPalette palette = Control<QLineEdit>(kAlarmText, kBattery).palette();
  // Black, white and greys have hue -1, so 0 cannot come from an uncoloured text.
  EXPECT_EQ(palette.color(QPalette::Text).hslHue(), 0) << "red";
  EXPECT_GE(ContrastRatio(palette.color(QPalette::Text), palette.color(QPalette::Base)), 4.5);

  // In the alarm state the status is read by nothing: staged read, live refresh, "Update".
  sim::ClearJournal();
  ShowAndRead();
  EXPECT_TRUE(Control<QLineEdit>(kAlarmText, kBattery).isVisible());
  // Six live ticks, which is two full rotations: two turns for each query wherever the counter
  // stood.
  timers.Advance(500 + 200 * 5);
  Click(kUpdate, kBattery);
  EXPECT_EQ(CountCalls(kStatusCall), 0);
  // One from the staged read, two from the live ticks, one from "Update". The status turns pass
  // without a call.
  EXPECT_EQ(CountCalls(kVoltageCall), 1 + 2 + 1);
  EXPECT_EQ(CountCalls(kTemperatureCall), 1 + 2 + 1);
  EXPECT_TRUE(Text(kBatteryStatus, kBattery).isEmpty());

  // The user clicks "Clear" (through the real mouse-event path).
  sim::ClearJournal();
  QTest::mouseClick(&Control<QPushButton>(kClear, kBattery), Qt::LeftButton);
  EXPECT_EQ(CDialogConfigTab6::BatteryAlarmFlag(), 0);
  EXPECT_TRUE(StatusShown());
  // "Clear" rereads the status only, not the voltage or temperature.
  EXPECT_EQ(Calls(), std::vector<std::string>{kStatusCall});
  EXPECT_EQ(Text(kBatteryStatus, kBattery), "Charge Now.");
}

TEST_F(ConfigTab6Test, AlarmsArrivingTogetherShowTheLatestAndAllGoToTheJournalInOrder) {
  Start();
  CDialogConfigTab6::BatteryCallBack(1);
  CDialogConfigTab6::BatteryCallBack(3);
  CDialogConfigTab6::BatteryCallBack(2);
  HandOverNotifications();
  EXPECT_EQ(Text(kAlarmText, kBattery), "Over Temperature");
  EXPECT_EQ(eventJournal.events,
            (std::vector<JournalEvent>{
                {EventKind::kBatteryAlarm, "Low battery", 1},
                {EventKind::kBatteryAlarm, "Low battery & Over Temperature", 3},
                {EventKind::kBatteryAlarm, "Over Temperature", 2},
            }));
}

TEST_F(ConfigTab6Test, AlarmCodesShowTheirTextsAndARepeatedAlarmNeedsOneClear) {
  struct Case {
    std::int32_t code;
    QString text;
  };
  const Case cases[] = {
      {1, "Low battery"},
      {2, "Over Temperature"},
      {3, "Low battery & Over Temperature"},
      {0x102, "Over Temperature"},  // only the low byte counts
      // Codes without a text of their own say so, rather than keep the previous alarm's text.
      {5, "Battery alarm 5"},
      {0, "Battery alarm 0"},
  };
  Start();
  for (const Case& c : cases) {
    sim::FireBatteryAlarm(c.code);
    DeliverNotifications();
    EXPECT_TRUE(AlarmShown()) << c.code;
    EXPECT_EQ(Text(kAlarmText, kBattery), c.text) << c.code;
    // The journal keeps the code as received: 0x102 is recorded whole, though its text comes from
    // the low byte, 2.
    EXPECT_EQ(eventJournal.events.back(),
              (JournalEvent{EventKind::kBatteryAlarm, c.text.toStdString(), c.code}))
        << c.code;
  }
  EXPECT_EQ(eventJournal.events.size(), std::size(cases)) << "one entry an alarm";
  // The flag is a state, not a count: six alarms are undone by a single click.
  Click(kClear, kBattery);
  EXPECT_TRUE(StatusShown());
  EXPECT_EQ(CDialogConfigTab6::BatteryAlarmFlag(), 0);
}

// A storm of alarms that the user-interface thread takes only at its end, the last one merged
// into an earlier identical one or, unlike all before it, making room: the last one is shown.
TEST_F(ConfigTab6Test, AfterAStormTheLastAlarmIsShown) {
  Start();
  struct Case {
    const char* name;
    std::int32_t (*code)(int i);
    QString text;
  };
  const Case cases[] = {
      {"the last merged", [](int i) { return i == 4999 ? 1 : 1 + i % 2; }, "Low battery"},
      {"the last its own", [](int i) { return i == 4999 ? 3 : 1; },
       "Low battery & Over Temperature"},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 5000; ++i) CDialogConfigTab6::BatteryCallBack(c.code(i));
    HandOverNotifications();
    EXPECT_EQ(Text(kAlarmText, kBattery), c.text) << c.name;
  }
}

TEST_F(ConfigTab6Test, FlagIsRaisedOnTheLibrarysThreadBeforeTheDisplayArrives) {
  Start();
  ShowAndRead();
  sim::FireBatteryAlarm(1);
  ASSERT_TRUE(sim::WaitForNotifications(std::chrono::seconds(5)));
  // The callback has run; its display is still queued for the user-interface thread.
  EXPECT_TRUE(StatusShown());
  EXPECT_EQ(CDialogConfigTab6::BatteryAlarmFlag(), 1);
  sim::ClearJournal();
  Page().ReadBatteryStatus();
  EXPECT_TRUE(Calls().empty()) << "no status query may overwrite an alarm on its way";
  HandOverNotifications();
  EXPECT_TRUE(AlarmShown());
}

TEST_F(ConfigTab6Test, ClearBeforeAQueuedAlarmArrivesLeavesTheAlarmShownWithItsFlag) {
  Start();
  ShowAndRead();
  sim::FireBatteryAlarm(1);
  DeliverNotifications();
  sim::FireBatteryAlarm(3);
  ASSERT_TRUE(sim::WaitForNotifications(std::chrono::seconds(5)));
  Click(kClear, kBattery);  // the second alarm is still on its way
  EXPECT_EQ(CDialogConfigTab6::BatteryAlarmFlag(), 0);

  HandOverNotifications();
  EXPECT_TRUE(AlarmShown());
  EXPECT_EQ(Text(kAlarmText, kBattery), "Low battery & Over Temperature");
  EXPECT_EQ(CDialogConfigTab6::BatteryAlarmFlag(), 1) << "an alarm shown has its flag up";
  sim::ClearJournal();
  Click(kUpdate, kBattery);
  EXPECT_EQ(CountCalls(kStatusCall), 0);
}

}  // namespace
}  // namespace kmr4150::test
