#include "UtilityFixture.h"

namespace kmr4150::test {
namespace {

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
  for (int id :
       {1003, 1004, 1005, 1006, 1012, 1015, 1018, 1020, 1022, 1025, 1026, 1027, 1028, 1029}) {
    EXPECT_EQ(Text(id), "?") << id;
  }
  EXPECT_EQ(Text(1033), "? Hz");
  sim::ClearJournal();
  timers.Advance(400);
  EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(ConfigTab1Test, ValuesAreShownAsTheirTexts) {
  struct Case {
    const char* getter;
    std::vector<std::int32_t> outputs;
    std::vector<std::pair<int, QString>> fields;
  };
  const Case cases[] = {
      {"GetMCUVersion", {7}, {{1003, "PX318M07"}}},
      {"GetMCUVersion", {123}, {{1003, "PX318M123"}}},
      {"GetHWVersion", {0}, {{1004, "A"}}},
      {"GetHWVersion", {25}, {{1004, "Z"}}},
      {"GetHWVersion", {26}, {{1004, "["}}},
      {"GetIgnitionStatus", {0}, {{1005, "OFF"}}},
      {"GetIgnitionStatus", {1}, {{1005, "ON"}}},
      {"GetIgnitionStatus", {2}, {{1005, "Undefined"}}},
      {"GetSupplyVoltage", {12345}, {{1006, "12.3 V"}}},
      {"GetSupplyVoltage", {0}, {{1006, "0.0 V"}}},
      {"GetInputFrequency", {50}, {{1033, "50 Hz"}}},
      {"GetWWANStatus", {1, 0, 2}, {{1012, "Enable"}, {1015, "Disable"}, {1018, "Undefined"}}},
      {"GetWiFiStatus", {0, 1, 5, 5}, {{1020, "Disable"}, {1022, "Enable"}}},
      {"GetBTStatus", {-1, 1}, {{1025, "Undefined"}, {1026, "Enable"}}},
      {"GetGPSStatus", {0}, {{1027, "Disable"}}},
      {"GetWatchdogConfig", {1, 30}, {{1028, "Enable"}, {1029, "30 Sec"}}},
  };
  Start();
  auto& page = ConfigTab1();
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::SetOutputs(c.getter, c.outputs)) << c.getter;
    page.ReadMCUVersion();
    page.ReadHWVersion();
    page.ReadIgnition();
    page.ReadSupplyVoltage();
    page.ReadInputFrequency();
    page.ReadWWANStatus();
    page.ReadWiFiStatus();
    page.ReadBTStatus();
    page.ReadGPSStatus();
    page.ReadWatchdogConfig();
    for (const auto& [id, text] : c.fields)
      EXPECT_EQ(Text(id), text) << c.getter << " field " << id;
  }
}

TEST_F(ConfigTab1Test, BiosVersionIsReadOnceAtCreationOrShownAsUnknown) {
  ASSERT_TRUE(sim::SetText("Get_BIOS_Version", "R1.07.2026"));
  Start();
  EXPECT_EQ(Text(1001), "R1.07.2026");
  timers.Advance(2000);
  EXPECT_EQ(CountCalls("Get_BIOS_Version"), 1);
}

TEST_F(ConfigTab1Test, UnreadableBiosVersionIsShownAsUnknown) {
  sim::FailFunction("Get_BIOS_Version");
  Start();
  EXPECT_EQ(Text(1001), "unknown");
}

TEST_F(ConfigTab1Test, ChoiceListsAreFilledInOrderWithTheirInitialSelections) {
  Start();
  const std::pair<int, int> onOffLists[] = {{1007, 1}, {1009, 0}, {1010, 1}, {1011, 1}, {1013, 1},
                                            {1016, 1}, {1019, 1}, {1021, 1}, {1023, 0}};
  for (const auto& [id, initial] : onOffLists) {
    QComboBox& combo = Combo(id);
    ASSERT_EQ(combo.count(), 2) << id;
    EXPECT_EQ(combo.itemText(0), "Disable");
    EXPECT_EQ(combo.itemText(1), "Enable");
    EXPECT_EQ(combo.currentIndex(), initial) << id;
  }
  QComboBox& timeout = Combo(1030);
  ASSERT_EQ(timeout.count(), 253);
  EXPECT_EQ(timeout.itemText(0), "3");
  EXPECT_EQ(timeout.itemText(252), "255");
  EXPECT_EQ(timeout.currentIndex(), 0);
}

struct SetCase {
  int button;
  const char* function;
  std::vector<int> combos;         // read in the order of the call's arguments
  std::vector<std::int64_t> tail;  // fixed arguments after the selections
  std::int64_t offset;             // added to each selection
  const char* success;
  const char* failure;
  const char* reRead;
};

const SetCase kSetCases[] = {
    {1002,
     "SetWWANControl",
     {1007, 1009, 1010},
     {},
     0,
     "Set WWAN Control success.",
     "Set WWAN Control failed!!!",
     "GetWWANStatus"},
    {1008,
     "SetWiFiControl",
     {1011, 1013},
     {1, 1},
     0,
     "Set WiFi Control success.",
     "Set WiFi Control failed!!!",
     "GetWiFiStatus"},
    {1014,
     "SetBTControl",
     {1016, 1019},
     {},
     0,
     "Set BT Control success.",
     "Set BT Control failed!!!",
     "GetBTStatus"},
    {1017,
     "SetGPSControl",
     {1021},
     {},
     0,
     "Set GPS Control success.",
     "Set GPS Control failed!!!",
     "GetGPSStatus"},
    {1024,
     "SetWatchdogControl",
     {1023},
     {},
     0,
     "Set Watchdog Control success.",
     "Set Watchdog Control failed!!!",
     "GetWatchdogConfig"},
    {1031,
     "SetWatchdogTimer",
     {1030},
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
    for (int id : c.combos) {
      QComboBox& combo = Combo(id);
      const int chosen = id == 1030 ? 252 : 1 - combo.currentIndex();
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
  EXPECT_EQ(Text(1012), "Disable");
  EXPECT_EQ(Text(1015), "Enable");
  EXPECT_EQ(Text(1029), "255 Sec");
}

TEST_F(ConfigTab1Test, SetWithoutSelectionPassesMinusOneAndTheTimeoutTwo) {
  Start();
  for (int id : {1007, 1009, 1010, 1030}) Combo(id).setCurrentIndex(-1);
  // Typed over, so that the field names no item.
  Combo(1021).setEditText("Maybe");

  Click(1002);
  EXPECT_EQ(LastCall("SetWWANControl").args, (std::vector<std::int64_t>{-1, -1, -1}));
  Click(1031);
  EXPECT_EQ(LastCall("SetWatchdogTimer").args, std::vector<std::int64_t>{2});
  Click(1017);
  EXPECT_EQ(LastCall("SetGPSControl").args, std::vector<std::int64_t>{-1});
}

TEST_F(ConfigTab1Test, SetWithoutMainWindowWritesNoTextButStillRereads) {
  Start();
  dialog->StatusLine().setText("kept");
  SetAppMainWindow(nullptr);
  sim::ClearJournal();
  Click(1017);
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
  Click(1034);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GetMCUVersion", "GetHWVersion", "GetIgnitionStatus",
                                               "GetSupplyVoltage", "GetInputFrequency"}));
  EXPECT_EQ(Text(1003), "PX318M09");
  EXPECT_EQ(Text(1005), "?");
  EXPECT_FALSE(Text(1006).isEmpty());
  EXPECT_EQ(Text(1001), "BIOS-1");
  EXPECT_EQ(Status(), "unchanged");
}

}  // namespace
}  // namespace kmr4150::test
