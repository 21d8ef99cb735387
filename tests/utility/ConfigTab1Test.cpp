#include "UtilityFixture.h"
#include "resources/ConfigTab1Template.h"

namespace kmr4150::test {
namespace {

using namespace config_tab1;

using ConfigTab1Test = UtilityFixture;

const std::vector<std::string> kStagedReadCalls{
    "GetMCUVersion", "GetHWVersion",  "GetIgnitionStatus", "GetSupplyVoltage", "GetInputFrequency",
    "GetWWANStatus", "GetWiFiStatus", "GetBTStatus",       "GetGPSStatus",     "GetWatchdogConfig"};

TEST_F(ConfigTab1Test,
       StagedReadTakesTenStepsHundredMillisecondsApartThenAlternatesVoltageAndFrequency) {
  Start();
  sim::ClearJournal();

  timers.Advance(0);  // the first step comes at once
  EXPECT_EQ(Calls(), std::vector<std::string>{"GetMCUVersion"});
  for (std::size_t step = 1; step < kStagedReadCalls.size(); ++step) {
    timers.Advance(99);
    ASSERT_EQ(Calls().size(), step) << "a step came early";
    timers.Advance(1);
    ASSERT_EQ(Calls().back(), kStagedReadCalls[step]);
  }
  EXPECT_EQ(Calls(), kStagedReadCalls);
  EXPECT_EQ(ConfigTab1().StepCounter(), 10u);

  // Live refresh: first tick 100 ms after the last step, then every 200 ms. The counter is
  // program-wide, so in a fresh process (as ctest runs each case) the voltage comes first.
  const std::uint32_t base = CDialogConfigTab1::LiveTickCounter();
  const std::string even = "GetSupplyVoltage";
  const std::string odd = "GetInputFrequency";
  sim::ClearJournal();
  timers.Advance(99);
  EXPECT_TRUE(Calls().empty());
  timers.Advance(1);
  ASSERT_EQ(Calls().size(), 1u) << "first live tick";
  // Millisecond steps, so that a period of 199 or 201 ms shows.
  for (std::size_t tick = 2; tick <= 4; ++tick) {
    for (int ms = 1; ms < 200; ++ms) {
      timers.Advance(1);
      ASSERT_EQ(Calls().size(), tick - 1)
          << "live tick " << tick << " came " << 200 - ms << " ms early";
    }
    timers.Advance(1);
    ASSERT_EQ(Calls().size(), tick) << "live tick " << tick << " is late";
  }
  const bool evenFirst = base % 2 == 0;
  EXPECT_EQ(Calls(), (std::vector<std::string>{evenFirst ? even : odd, evenFirst ? odd : even,
                                               evenFirst ? even : odd, evenFirst ? odd : even}));
  EXPECT_EQ(CDialogConfigTab1::LiveTickCounter(), base + 4);
}

TEST_F(ConfigTab1Test, HiddenPageQueriesNothingAndResumesItsAlternationWhereItStopped) {
  Start();
  timers.Advance(900 + 100);  // staged read and the first live tick
  const std::uint32_t counter = CDialogConfigTab1::LiveTickCounter();

  SelectTab(7);  // "Event": a page that reads nothing itself
  sim::ClearJournal();
  timers.Advance(1000);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(CDialogConfigTab1::LiveTickCounter(), counter);

  SelectTab(0);
  timers.Advance(200);
  EXPECT_EQ(Calls(),
            std::vector<std::string>{counter % 2 == 0 ? "GetSupplyVoltage" : "GetInputFrequency"});
  EXPECT_EQ(CDialogConfigTab1::LiveTickCounter(), counter + 1);
}

TEST_F(ConfigTab1Test, StagedReadRunsToItsEndWhileAnotherTabIsShown) {
  Start();
  timers.Advance(250);
  SelectTab(3);
  timers.Advance(1000);
  EXPECT_EQ(ConfigTab1().StepCounter(), 10u);
  EXPECT_EQ(CountCalls("GetWatchdogConfig"), 1);
}

TEST_F(ConfigTab1Test, FailingDeviceShowsQuestionMarksEverywhereAndKeepsTicking) {
  for (const auto& function : kStagedReadCalls) sim::FailFunction(function);
  Start();
  timers.Advance(1000);
  for (FieldId id : {kMcuVersion, kHwVersion, kIgnition, kSupplyVoltage, kWwan1Status,
                     kWwan1WakeupStatus, kWwan2Status, kWifi1Status, kWifi2Status, kBt1Status,
                     kBt2Status, kGpsStatus, kWatchdogStatus, kWatchdogTimeout}) {
    EXPECT_EQ(Text(id), "?") << id.value;
  }
  EXPECT_EQ(Text(kInputFrequency), "? Hz");
  sim::ClearJournal();
  timers.Advance(400);
  EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(ConfigTab1Test, ValuesAreShownAsTheirTexts) {
  const std::vector<Reading> readings = {
      {"GetMCUVersion", {7}, {{kMcuVersion, "PX318M07"}}},
      {"GetMCUVersion", {123}, {{kMcuVersion, "PX318M123"}}},
      {"GetHWVersion", {0}, {{kHwVersion, "A"}}},
      {"GetHWVersion", {25}, {{kHwVersion, "Z"}}},
      {"GetHWVersion", {26}, {{kHwVersion, "["}}},
      {"GetIgnitionStatus", {0}, {{kIgnition, "OFF"}}},
      {"GetIgnitionStatus", {1}, {{kIgnition, "ON"}}},
      {"GetIgnitionStatus", {2}, {{kIgnition, "Undefined"}}},
      {"GetSupplyVoltage", {12345}, {{kSupplyVoltage, "12.3 V"}}},
      {"GetSupplyVoltage", {0}, {{kSupplyVoltage, "0.0 V"}}},
      {"GetInputFrequency", {50}, {{kInputFrequency, "50 Hz"}}},
      {"GetWWANStatus",
       {1, 0, 2},
       {{kWwan1Status, "Enable"}, {kWwan1WakeupStatus, "Disable"}, {kWwan2Status, "Undefined"}}},
      {"GetWiFiStatus", {0, 1, 5, 5}, {{kWifi1Status, "Disable"}, {kWifi2Status, "Enable"}}},
      {"GetBTStatus", {-1, 1}, {{kBt1Status, "Undefined"}, {kBt2Status, "Enable"}}},
      {"GetGPSStatus", {0}, {{kGpsStatus, "Disable"}}},
      {"GetWatchdogConfig", {1, 30}, {{kWatchdogStatus, "Enable"}, {kWatchdogTimeout, "30 Sec"}}},
  };
  Start();
  auto& page = ConfigTab1();
  ExpectReadingsShown(readings, 0, [&page] {
    for (const char* query :
         {"ReadMCUVersion", "ReadHWVersion", "ReadIgnition", "ReadSupplyVoltage",
          "ReadInputFrequency", "ReadWWANStatus", "ReadWiFiStatus", "ReadBTStatus", "ReadGPSStatus",
          "ReadWatchdogConfig"})
      page.Query(query);
  });
}

TEST_F(ConfigTab1Test, BiosVersionIsReadOnceAtCreationOrShownAsUnknown) {
  ASSERT_TRUE(sim::SetText("Get_BIOS_Version", "R1.07.2026"));
  Start();
  EXPECT_EQ(Text(kBiosVersion), "R1.07.2026");
  timers.Advance(2000);
  EXPECT_EQ(CountCalls("Get_BIOS_Version"), 1);
}

TEST_F(ConfigTab1Test, UnreadableBiosVersionIsShownAsUnknown) {
  sim::FailFunction("Get_BIOS_Version");
  Start();
  EXPECT_EQ(Text(kBiosVersion), "unknown");
}

TEST_F(ConfigTab1Test, ChoiceListsAreFilledInOrderWithTheirInitialSelections) {
  Start();
  const std::pair<ComboId, int> onOffLists[] = {
      {kWwan1Choice, 1}, {kWwan1WakeupChoice, 0}, {kWwan2Choice, 1},
      {kWifi1Choice, 1}, {kWifi2Choice, 1},       {kBt1Choice, 1},
      {kBt2Choice, 1},   {kGpsChoice, 1},         {kWatchdogChoice, 0}};
  for (const auto& [id, initial] : onOffLists) {
    QComboBox& combo = Combo(id);
    ASSERT_EQ(combo.count(), 2) << id.value;
    EXPECT_EQ(combo.itemText(0), "Disable");
    EXPECT_EQ(combo.itemText(1), "Enable");
    EXPECT_EQ(combo.currentIndex(), initial) << id.value;
  }
  QComboBox& timeout = Combo(kTimeoutChoice);
  ASSERT_EQ(timeout.count(), 253);
  EXPECT_EQ(timeout.itemText(0), "3");
  EXPECT_EQ(timeout.itemText(252), "255");
  EXPECT_EQ(timeout.currentIndex(), 0);
}

struct SetCase {
  ButtonId button;
  const char* function;
  std::vector<ComboId> combos;     // read in the order of the call's arguments
  std::vector<std::int64_t> tail;  // fixed arguments after the selections
  std::int64_t offset;             // added to each selection
  const char* success;
  const char* failure;
  const char* reRead;
};

const SetCase kSetCases[] = {
    {kSetWwan,
     "SetWWANControl",
     {kWwan1Choice, kWwan1WakeupChoice, kWwan2Choice},
     {},
     0,
     "Set WWAN Control success.",
     "Set WWAN Control failed!!!",
     "GetWWANStatus"},
    {kSetWifi,
     "SetWiFiControl",
     {kWifi1Choice, kWifi2Choice},
     {1, 1},
     0,
     "Set WiFi Control success.",
     "Set WiFi Control failed!!!",
     "GetWiFiStatus"},
    {kSetBt,
     "SetBTControl",
     {kBt1Choice, kBt2Choice},
     {},
     0,
     "Set BT Control success.",
     "Set BT Control failed!!!",
     "GetBTStatus"},
    {kSetGps,
     "SetGPSControl",
     {kGpsChoice},
     {},
     0,
     "Set GPS Control success.",
     "Set GPS Control failed!!!",
     "GetGPSStatus"},
    {kSetWatchdog,
     "SetWatchdogControl",
     {kWatchdogChoice},
     {},
     0,
     "Set Watchdog Control success.",
     "Set Watchdog Control failed!!!",
     "GetWatchdogConfig"},
    {kSetWatchdogTimeout,
     "SetWatchdogTimer",
     {kTimeoutChoice},
     {},
     3,
     "Set Watchdog Timer success.",
     "Set Watchdog Timer failed!!!",
     "GetWatchdogConfig"},
};

TEST_F(ConfigTab1Test, SetCommandsPassTheSelectionsReportAndRereadOnlyTheirGroupOnSuccess) {
  Start();
  timers.Advance(1000);
  for (const SetCase& c : kSetCases) {
    SCOPED_TRACE(c.function);
    // Pick the other item than the initial one where there is one, and the last time-out.
    std::vector<std::int64_t> expected;
    for (ComboId id : c.combos) {
      QComboBox& combo = Combo(id);
      const int chosen = id.value == kTimeoutChoice.value ? 252 : 1 - combo.currentIndex();
      combo.setCurrentIndex(chosen);
      expected.push_back(chosen + c.offset);
    }
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());

    sim::ClearJournal();
    Click(c.button);
    EXPECT_EQ(Calls(), (std::vector<std::string>{c.function, c.reRead}));
    EXPECT_EQ(LastCall(c.function).args, expected);
    EXPECT_EQ(Status(), c.success);

    sim::FailFunction(c.function);
    sim::ClearJournal();
    Click(c.button);
    EXPECT_EQ(Calls(), std::vector<std::string>{c.function});
    EXPECT_EQ(Status(), c.failure);
    sim::ClearFailures();
  }
  // What the device now reports is shown, from the re-reads.
  EXPECT_EQ(Text(kWwan1Status), "Disable");
  EXPECT_EQ(Text(kWwan1WakeupStatus), "Enable");
  EXPECT_EQ(Text(kWatchdogTimeout), "255 Sec");
}

TEST_F(ConfigTab1Test, SetWithoutSelectionPassesMinusOneAndTheTimeoutTwo) {
  Start();
  for (ComboId id : {kWwan1Choice, kWwan1WakeupChoice, kWwan2Choice, kTimeoutChoice})
    Combo(id).setCurrentIndex(-1);
  // Typed over, so that the field names no item.
  Combo(kGpsChoice).setEditText("Maybe");

  Click(kSetWwan);
  EXPECT_EQ(LastCall("SetWWANControl").args, (std::vector<std::int64_t>{-1, -1, -1}));
  Click(kSetWatchdogTimeout);
  EXPECT_EQ(LastCall("SetWatchdogTimer").args, std::vector<std::int64_t>{2});
  Click(kSetGps);
  EXPECT_EQ(LastCall("SetGPSControl").args, std::vector<std::int64_t>{-1});
}

TEST_F(ConfigTab1Test, SetWithoutMainWindowWritesNoTextButStillRereads) {
  Start();
  dialog->StatusLine().setText("kept");
  SetAppMainWindow(nullptr);
  sim::ClearJournal();
  Click(kSetGps);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetGPSControl", "GetGPSStatus"}));
  EXPECT_EQ(Status(), "kept");
}

TEST_F(ConfigTab1Test, UpdateEmptiesAndRereadsTheSystemInformationButNotTheBios) {
  ASSERT_TRUE(sim::SetText("Get_BIOS_Version", "BIOS-1"));
  Start();
  timers.Advance(1000);
  ASSERT_TRUE(sim::SetOutputs("GetMCUVersion", {9}));
  sim::FailFunction("GetIgnitionStatus");
  dialog->StatusLine().setText("unchanged");

  sim::ClearJournal();
  Click(kUpdate);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GetMCUVersion", "GetHWVersion", "GetIgnitionStatus",
                                               "GetSupplyVoltage", "GetInputFrequency"}));
  EXPECT_EQ(Text(kMcuVersion), "PX318M09");
  EXPECT_EQ(Text(kIgnition), "?");
  EXPECT_FALSE(Text(kSupplyVoltage).isEmpty());
  EXPECT_EQ(Text(kBiosVersion), "BIOS-1");
  EXPECT_EQ(Status(), "unchanged");
}

}  // namespace
}  // namespace kmr4150::test
