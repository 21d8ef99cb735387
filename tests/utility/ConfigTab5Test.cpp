#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>

#include "IpAddressControl.h"
#include "UtilityFixture.h"
#include "resources/ConfigTab5Template.h"

namespace kmr4150::test {
namespace {

using namespace config_tab5;

constexpr int kTracker = 4;

struct Query {
  const char* function;
  std::vector<std::int64_t> args;  // by value, as the journal records them
  int progress;                    // where the bar stands once the query is done
};

// The staged read's seventeen queries, with the buffer sizes they pass.
const std::vector<Query> kQueries{
    {"Get3GAPN", {65}, 0},
    {"Get3GDNS", {0, 17}, 6},
    {"Get3GDNS", {1, 17}, 12},
    {"Get3GServerIP", {17}, 18},
    {"Get3GServerPort", {}, 25},
    {"GetMachineName", {16}, 31},
    {"GetPhoneNumber", {0, 1}, 37},
    {"GetTrackerStatus", {}, 43},
    {"GetTrackerMode", {}, 50},
    {"GetTrackerDelayTime", {}, 56},
    {"GetTrackerResponseTime", {}, 62},
    {"GetTrackerThreshtap", {}, 68},
    {"GetTrackerAngle", {}, 75},
    {"GetSMSStatus", {}, 81},
    {"GetSMSCodingType", {}, 87},
    {"GetSMSContent_ASCII", {128}, 93},
    {"GetIMEI", {32}, 100},
};

// The fields that show what the device reported.
const std::vector<int> kReportedFields{1001, 1004, 1005, 1006, 1012, 1018, 1022, 1026, 1027,
                                       1028, 1029, 1033, 1038, 1039, 1040, 1041, 1042};

class ConfigTab5Test : public UtilityFixture {
 protected:
  // Starts the program and lets "Config 1" finish its own staged read first, so that the
  // journal holds only this page's calls once its tab is selected ("Config 1" hidden reads
  // nothing live).
  void StartQuietly() {
    Start();
    timers.Advance(1000);
    sim::ClearJournal();
  }

  void OpenTracker() { SelectTab(kTracker); }
  void RunStagedRead() { timers.Advance(1800); }

  int Progress() const { return Control<QProgressBar>(kProgress, kTracker).value(); }
  QString PageText(int id) const { return Text(id, kTracker); }
  IpAddressControl& Address(int id) const { return Control<IpAddressControl>(id, kTracker); }
};

TEST_F(ConfigTab5Test, FirstOpeningReadsSeventeenValuesHundredMillisecondsApartMovingTheBar) {
  StartQuietly();
  OpenTracker();
  EXPECT_EQ(ConfigTab5().StartedFlag(), 0);

  timers.Advance(0);  // the first step comes at once
  for (std::size_t step = 0; step < kQueries.size(); ++step) {
    SCOPED_TRACE(kQueries[step].function);
    if (step > 0) {
      timers.Advance(99);
      ASSERT_EQ(sim::Journal().size(), step) << "a step came early";
      timers.Advance(1);
    }
    const auto journal = sim::Journal();
    ASSERT_EQ(journal.size(), step + 1);
    EXPECT_EQ(journal.back().function, kQueries[step].function);
    EXPECT_EQ(journal.back().args, kQueries[step].args);
    EXPECT_EQ(Progress(), kQueries[step].progress);
    EXPECT_EQ(ConfigTab5().StartedFlag(), 0) << "only the closing step sets the flag";
  }

  // The eighteenth tick only marks the read as done.
  timers.Advance(100);
  EXPECT_EQ(sim::Journal().size(), kQueries.size());
  EXPECT_EQ(ConfigTab5().StartedFlag(), 1);
  EXPECT_EQ(ConfigTab5().StepCounter(), 18u);
  EXPECT_EQ(Progress(), 100);
  timers.Advance(10000);
  EXPECT_EQ(sim::Journal().size(), kQueries.size()) << "nothing ticks after the read";
}

TEST_F(ConfigTab5Test, SelectingTheTabBeforeTheClosingStepRestartsTheReadAndAfterItNot) {
  // Ticks run before the tab is selected again; the eighteenth is the closing step.
  struct Case {
    int ticks;
    bool restarts;
  };
  for (const Case c : {Case{1, true}, Case{5, true}, Case{17, true}, Case{18, false}}) {
    SCOPED_TRACE(c.ticks);
    TearDown();
    sim::Reset();
    StartQuietly();
    OpenTracker();
    timers.Advance(0);
    timers.Advance(100 * (c.ticks - 1));
    ASSERT_EQ(ConfigTab5().StepCounter(), static_cast<std::uint32_t>(c.ticks));

    SelectTab(0);
    SelectTab(kTracker);
    sim::ClearJournal();
    timers.Advance(0);
    if (c.restarts) {
      EXPECT_EQ(Calls(), std::vector<std::string>{"Get3GAPN"}) << "starts over at step 0";
    } else {
      EXPECT_TRUE(Calls().empty());
    }
    timers.Advance(2000);
    EXPECT_EQ(CountCalls("GetIMEI"), c.restarts ? 1 : 0);
    EXPECT_EQ(ConfigTab5().StartedFlag(), 1);
  }
}

TEST_F(ConfigTab5Test, ReadLeftForAnotherTabRunsToItsEndWhileHidden) {
  StartQuietly();
  OpenTracker();
  timers.Advance(400);  // five ticks
  SelectTab(0);
  timers.Advance(2000);
  EXPECT_EQ(CountCalls("Get3GAPN"), 1);
  EXPECT_EQ(CountCalls("GetIMEI"), 1);
  EXPECT_EQ(ConfigTab5().StartedFlag(), 1);
  // Back on the tab, nothing is read again.
  sim::ClearJournal();
  SelectTab(kTracker);
  timers.Advance(2000);
  EXPECT_TRUE(Calls().empty());
}

// A setting shown in a field, with the control beside it that holds what to send.
struct Twin {
  const char* name;
  int field;
  int entry;
  std::function<void(const std::string&)> setOnDevice;
  std::string first;
  std::string second;
};

const std::vector<Twin>& Twins() {
  static const std::vector<Twin> twins{
      {"APN", 1001, 1003, [](const std::string& v) { sim::SetText("Get3GAPN", v); }, "apn.one",
       "apn.two"},
      {"DNS1", 1004, 1035, [](const std::string& v) { sim::SetText("Get3GDNS", 0, v); }, "10.1.2.3",
       "10.9.9.9"},
      {"DNS2", 1005, 1036, [](const std::string& v) { sim::SetText("Get3GDNS", 1, v); }, "10.4.5.6",
       "10.8.8.8"},
      {"server", 1006, 1037, [](const std::string& v) { sim::SetText("Get3GServerIP", v); },
       "192.168.7.8", "172.16.0.1"},
      {"port", 1012, 1015,
       [](const std::string& v) { sim::SetOutputs("Get3GServerPort", {std::stoi(v)}); }, "8080",
       "9090"},
      {"name", 1018, 1020, [](const std::string& v) { sim::SetText("GetMachineName", v); },
       "truck-7", "truck-8"},
      {"phone", 1022, 1025, [](const std::string& v) { sim::SetText("GetPhoneNumber", 0, v); },
       "+4930123", "+4930999"},
      {"SMS", 1042, 1043, [](const std::string& v) { sim::SetText("GetSMSContent_ASCII", v); },
       "Grüße 你好", "bye"},
  };
  return twins;
}

TEST_F(ConfigTab5Test, ControlsBesideTheFieldsAreFilledOnlyUntilTheReadHasRunToItsEnd) {
  for (const Twin& twin : Twins()) twin.setOnDevice(twin.first);
  StartQuietly();
  // Before the first read: the defaults.
  const std::pair<int, QString> defaults[] = {
      {1003, "internet"}, {1035, "0.0.0.0"}, {1036, "0.0.0.0"}, {1037, "0.0.0.0"},
      {1015, "0"},        {1020, ""},        {1025, ""},        {1043, ""}};
  for (const auto& [id, text] : defaults) EXPECT_EQ(PageText(id), text) << id;

  OpenTracker();
  RunStagedRead();
  for (const Twin& twin : Twins()) {
    EXPECT_EQ(PageText(twin.field), QString::fromStdString(twin.first)) << twin.name;
    EXPECT_EQ(PageText(twin.entry), QString::fromStdString(twin.first)) << twin.name;
  }

  // After it, "Get" shows the device's new values beside what the user is to send.
  for (const Twin& twin : Twins()) twin.setOnDevice(twin.second);
  Click(1008, kTracker);
  for (const Twin& twin : Twins()) {
    EXPECT_EQ(PageText(twin.field), QString::fromStdString(twin.second)) << twin.name;
    EXPECT_EQ(PageText(twin.entry), QString::fromStdString(twin.first)) << twin.name;
  }
}

TEST_F(ConfigTab5Test, GetBeforeTheReadHasRunToItsEndFillsTheControlsBesideTooAndAFailureNot) {
  for (const Twin& twin : Twins()) twin.setOnDevice(twin.first);
  StartQuietly();
  sim::FailFunction("Get3GAPN");
  sim::FailFunction("Get3GDNS");
  Click(1008, kTracker);  // the page was never shown: the flag is still 0
  for (const Twin& twin : Twins()) {
    const bool failed = twin.field == 1001 || twin.field == 1004 || twin.field == 1005;
    SCOPED_TRACE(twin.name);
    EXPECT_EQ(PageText(twin.field), failed ? "?" : QString::fromStdString(twin.first));
    if (!failed) {
      EXPECT_EQ(PageText(twin.entry), QString::fromStdString(twin.first));
    }
  }
  EXPECT_EQ(PageText(1003), "internet") << "a failed read leaves what was there";
  EXPECT_EQ(PageText(1035), "0.0.0.0");
}

TEST_F(ConfigTab5Test, ReportedAddressFillsItsControlByItsNumbersLowEightBitsEach) {
  struct Case {
    std::string reported;
    const char* address;
  };
  const Case cases[] = {
      {"10.1.2.3", "10.1.2.3"},
      {"10.0.0", "10.0.0.0"},
      {"300.1.2.3", "44.1.2.3"},
      {"-1.256.511.0", "255.0.255.0"},
      {"", "0.0.0.0"},
      {"abc", "0.0.0.0"},
      {"1.2.3.4.5", "1.2.3.4"},
      {"99999999999999.1", "255.1.0.0"},  // no overflow: the low 8 bits of the whole number
  };
  StartQuietly();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    ASSERT_TRUE(sim::SetText("Get3GDNS", 0, c.reported));
    ConfigTab5().ReadDNS1();
    EXPECT_EQ(PageText(1004), QString::fromStdString(c.reported));
    EXPECT_EQ(PageText(1035), c.address);
  }
}

TEST_F(ConfigTab5Test, ValuesAreShownAsTheirListTextsOrNumbers) {
  struct Case {
    const char* getter;
    std::int32_t value;
    int field;
    QString text;
  };
  const Case cases[] = {
      {"Get3GServerPort", 8080, 1012, "8080"},
      {"GetTrackerStatus", 0, 1026, "Disable"},
      {"GetTrackerStatus", 1, 1026, "Enable"},
      {"GetTrackerStatus", 2, 1026, "Undefined"},
      {"GetTrackerMode", 0, 1027, "Event"},
      {"GetTrackerMode", 1, 1027, "Continuous + Event"},
      {"GetTrackerMode", -1, 1027, "Undefined"},
      {"GetTrackerDelayTime", 45, 1028, "45 Second"},
      {"GetTrackerDelayTime", 420, 1028, "7 min"},
      {"GetTrackerDelayTime", 600, 1028, "10 min"},
      {"GetTrackerResponseTime", 3600, 1029, "60 min"},
      {"GetTrackerResponseTime", 43200, 1029, "720 min"},
      {"GetTrackerResponseTime", 120, 1029, "120 Second"},
      {"GetTrackerThreshtap", 100, 1033, "100"},
      {"GetTrackerThreshtap", 64, 1033, "4 g"},
      {"GetTrackerThreshtap", 255, 1033, "16 g"},
      {"GetTrackerAngle", 150, 1038, "150"},
      {"GetTrackerAngle", 196, 1038, "50°"},
      {"GetTrackerAngle", 222, 1038, "60°"},
      {"GetSMSStatus", 1, 1040, "Enable"},
      {"GetSMSStatus", 7, 1040, "Undefined"},
      {"GetSMSCodingType", 0, 1041, "ASCII Code"},
      {"GetSMSCodingType", 1, 1041, "Unicode"},
      {"GetSMSCodingType", 2, 1041, "Undefined"},
  };
  StartQuietly();
  auto& page = ConfigTab5();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.getter) + " " + std::to_string(c.value));
    ASSERT_TRUE(sim::SetOutputs(c.getter, {c.value}));
    page.ReadServerPort();
    page.ReadTrackerStatus();
    page.ReadTrackerMode();
    page.ReadTrackerDelayTime();
    page.ReadTrackerResponseTime();
    page.ReadTrackerThreshtap();
    page.ReadTrackerAngle();
    page.ReadSMSStatus();
    page.ReadSMSCodingType();
    EXPECT_EQ(PageText(c.field), c.text);
  }
}

TEST_F(ConfigTab5Test, SmsTextIsReadInTheCodingTheDeviceLastReported) {
  StartQuietly();
  auto& page = ConfigTab5();
  ASSERT_TRUE(sim::SetText("GetSMSContent_Unicode", "Grüße 你好"));

  // No coding reported yet: the message is not asked for.
  EXPECT_EQ(page.SmsCodingType(), -1);
  page.ReadSMSContent();
  EXPECT_EQ(PageText(1042), "?");
  EXPECT_TRUE(Calls().empty());

  ASSERT_TRUE(sim::SetOutputs("GetSMSCodingType", {1}));
  page.ReadSMSCodingType();
  page.ReadSMSContent();
  EXPECT_EQ(LastCall("GetSMSContent_Unicode").args, std::vector<std::int64_t>{64});
  EXPECT_EQ(PageText(1042), "Grüße 你好");
  EXPECT_EQ(PageText(1043), "Grüße 你好");

  // A failed read of the coding keeps the one reported before.
  sim::FailFunction("GetSMSCodingType");
  page.ReadSMSCodingType();
  EXPECT_EQ(PageText(1041), "?");
  EXPECT_EQ(page.SmsCodingType(), 1);
  sim::ClearFailures();

  // A coding the page does not know: "Undefined", and the message is not asked for.
  ASSERT_TRUE(sim::SetOutputs("GetSMSCodingType", {2}));
  sim::ClearJournal();
  page.ReadSMSCodingType();
  page.ReadSMSContent();
  EXPECT_EQ(PageText(1041), "Undefined");
  EXPECT_EQ(PageText(1042), "?");
  EXPECT_EQ(PageText(1043), "Grüße 你好") << "the text to send stays";
  EXPECT_EQ(Calls(), std::vector<std::string>{"GetSMSCodingType"});
}

TEST_F(ConfigTab5Test, DeviceTextsAreShownUpToTheirBufferLessItsTerminator) {
  const std::string longText(200, 'x');
  struct Case {
    const char* getter;
    int field;
    std::size_t shown;
  };
  const Case cases[] = {{"Get3GAPN", 1001, 64},       {"GetMachineName", 1018, 15},
                        {"GetPhoneNumber", 1022, 19}, {"GetSMSContent_ASCII", 1042, 127},
                        {"GetIMEI", 1039, 31},        {"Get3GServerIP", 1006, 16}};
  for (const Case& c : cases) ASSERT_TRUE(sim::SetText(c.getter, longText)) << c.getter;
  StartQuietly();
  OpenTracker();
  RunStagedRead();
  for (const Case& c : cases) {
    EXPECT_EQ(PageText(c.field), QString(static_cast<qsizetype>(c.shown), 'x')) << c.getter;
  }
}

TEST_F(ConfigTab5Test, GetMovesTheBarBeforeEachQueryPausesAfterEachButTheLastAndReports) {
  ASSERT_TRUE(sim::SetText("GetPhoneNumber", 0, "+100"));
  ASSERT_TRUE(sim::SetText("GetSMSContent_ASCII", "hello"));
  StartQuietly();
  OpenTracker();
  RunStagedRead();
  ASSERT_EQ(PageText(1039).isEmpty(), false);
  sim::ClearJournal();

  struct Pause {
    std::string lastCall;
    int progress;
    bool imeiEmptied;
  };
  std::vector<Pause> seen;
  sleeper.onPause = [&] {
    seen.push_back({sim::Journal().back().function, Progress(), PageText(1039).isEmpty()});
  };
  // Through the real mouse-event delivery.
  QTest::mouseClick(&Control<QPushButton>(1008, kTracker), Qt::LeftButton);

  ASSERT_EQ(seen.size(), 16u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].lastCall, kQueries[i].function);
    // Before the query of a setting the bar stands where the staged read puts it after.
    EXPECT_EQ(seen[i].progress, kQueries[i].progress);
  }
  EXPECT_TRUE(seen[0].imeiEmptied) << "every field is emptied before the device is asked";
  EXPECT_EQ(sleeper.pauses, std::vector<int>(16, 100));
  EXPECT_EQ(sleeper.keptWidgets.front(), &Control<QProgressBar>(kProgress, kTracker));
  EXPECT_EQ(Calls().back(), "GetIMEI") << "the IMEI last, without a pause after it";
  EXPECT_EQ(Calls().size(), 17u);
  EXPECT_EQ(Progress(), 100);
  for (int id : kReportedFields) EXPECT_FALSE(PageText(id).isEmpty()) << id;

  EXPECT_EQ(Status(), "Get all data finished.");
  ASSERT_EQ(messageBoxes.shown.size(), 1u);
  EXPECT_EQ(messageBoxes.shown[0].text, "Get all data finished.");
  EXPECT_EQ(messageBoxes.shown[0].owner, &ConfigTab5());
}

TEST_F(ConfigTab5Test, GetReadsThePhoneNumberOfTheSlotChosenNow) {
  ASSERT_TRUE(sim::SetText("GetPhoneNumber", 0, "+100"));
  ASSERT_TRUE(sim::SetText("GetPhoneNumber", 4, "+500"));
  StartQuietly();
  OpenTracker();
  RunStagedRead();
  Combo(1007, kTracker).setCurrentIndex(4);  // "05"
  EXPECT_EQ(Calls().size(), 17u) << "choosing a slot reads nothing by itself";
  Click(1008, kTracker);
  EXPECT_EQ(LastCall("GetPhoneNumber").args, (std::vector<std::int64_t>{4, 1}));
  EXPECT_EQ(PageText(1022), "+500");
  EXPECT_EQ(PageText(1025), "+100");
}

TEST_F(ConfigTab5Test, FailingDeviceShowsQuestionMarksAndGetStillFinishes) {
  for (const Query& query : kQueries) sim::FailFunction(query.function);
  StartQuietly();
  OpenTracker();
  RunStagedRead();
  for (int id : kReportedFields) EXPECT_EQ(PageText(id), "?") << id;
  EXPECT_EQ(ConfigTab5().StartedFlag(), 1);

  sim::ClearFailures();
  sim::FailFunction("GetIMEI");
  Click(1008, kTracker);
  EXPECT_EQ(PageText(1039), "?");
  EXPECT_EQ(PageText(1001), "internet");
  EXPECT_EQ(Status(), "Get all data finished.");
  EXPECT_EQ(messageBoxes.shown.back().text, "Get all data finished.");
}

TEST_F(ConfigTab5Test, ChoiceListsAreFilledInOrderWithTheirInitialSelections) {
  StartQuietly();
  struct List {
    int id;
    QStringList items;
    int initial;
  };
  const List lists[] = {
      {1007, {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}, 0},
      {1009, {"Disable", "Enable"}, 0},
      {1010, {"Event", "Continuous + Event"}, 0},
      {1011, {"1 min", "2 min", "3 min", "5 min", "7 min", "10 min"}, 0},
      {1013, {"1 min", "10 min", "60 min", "180 min", "360 min", "720 min"}, 0},
      {1016, {"4 g", "8 g", "12 g", "16 g"}, 1},
      {1019, {"30°", "40°", "50°", "60°"}, 0},
      {1021, {"Disable", "Enable"}, 0},
      {1023, {"ASCII", "Unicode"}, 0},
  };
  for (const List& list : lists) {
    QComboBox& combo = Combo(list.id, kTracker);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    EXPECT_EQ(items, list.items) << list.id;
    EXPECT_EQ(combo.currentIndex(), list.initial) << list.id;
  }
  EXPECT_EQ(Progress(), 0);
  EXPECT_TRUE(Calls().empty()) << "the page reads nothing before it is shown";
}

}  // namespace
}  // namespace kmr4150::test
