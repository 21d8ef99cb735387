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

// One row of the expected query sequence. The bar position is the step times 100 / 16, rounded
// down: step 5 gives 31 and step 16 gives 100. Empty args mean that the journal holds no number
// for the call, as with Get3GServerPort.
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
const std::vector<int> kReportedFields{
    kApn.value,         kDns1.value,           kDns2.value,        kServerIp.value,
    kServerPort.value,  kMachineName.value,    kPhoneNumber.value, kTrackerStatus.value,
    kTrackerMode.value, kActivationTime.value, kSendPeriod.value,  kAccelerationForce.value,
    kTiltAngle.value,   kImei.value,           kSmsStatus.value,   kSmsCodingType.value,
    kSmsContent.value};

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
  // Long enough for the eighteenth tick, which comes 1700 ms after the first and sets the flag.
  // Tests that call this go on with the flag at 1.
  void RunStagedRead() { timers.Advance(1800); }

  int Progress() const { return Control<QProgressBar>(kProgress, kTracker).value(); }
  QString PageText(int id) const { return Text(id, kTracker); }
  // Accepts the page template's typed ids and hands on their number, so that tests can name a
  // control directly while tables store plain integers.
  template <ControlKind Kind>
  QString PageText(ControlId<Kind> id) const {
    return PageText(id.value);
  }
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
      // Fixes the interval from both sides: after 99 ms nothing new may have been asked, and one
      // more millisecond must bring exactly one query.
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
  // Counts ticks and not queries: seventeen that ask the device and one that closes the read.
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
    // Each case needs a program whose flag is still 0 and a device without leftovers from the case
    // before.
    TearDown();
    sim::Reset();
    StartQuietly();
    OpenTracker();
    timers.Advance(0);
    // The first tick already came with Advance(0), so c.ticks - 1 intervals remain. With 17 ticks
    // this is 1600 ms: every query has been made, but the flag is not set yet, so selecting the
    // tab still starts over.
    timers.Advance(100 * (c.ticks - 1));
    ASSERT_EQ(ConfigTab5().StepCounter(), static_cast<std::uint32_t>(c.ticks));

    SelectTab(0);
    SelectTab(kTracker);
    // Cleared after both tab changes but before the timers move, so the journal holds only what
    // the page asks because of its second selection.
    sim::ClearJournal();
    timers.Advance(0);
    if (c.restarts) {
      EXPECT_EQ(Calls(), std::vector<std::string>{"Get3GAPN"}) << "starts over at step 0";
    } else {
      EXPECT_TRUE(Calls().empty());
    }
    // A restarted read needs 1700 ms, so it has run to its end here. GetIMEI is its last query and
    // therefore shows that it got through.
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
  // One call each for the first and the last query: leaving the tab neither stopped the read nor
  // began it anew.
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
  // Puts a value on the simulator under the getter of this setting. It takes effect on the page
  // only with the next read.
  std::function<void(const std::string&)> setOnDevice;
  // Two different values, so that a test can tell from a control's text which read filled it.
  std::string first;
  std::string second;
};

const std::vector<Twin>& Twins() {
  // DNS1 and DNS2 share a getter and differ in the index, 0 or 1. The port is reported as a number
  // and not as a text, hence the conversion.
  static const std::vector<Twin> twins{
      {"APN", kApn.value, kApnEntry.value,
       [](const std::string& v) { sim::SetText("Get3GAPN", v); }, "apn.one", "apn.two"},
      {"DNS1", kDns1.value, kDns1Entry.value,
       [](const std::string& v) { sim::SetText("Get3GDNS", 0, v); }, "10.1.2.3", "10.9.9.9"},
      {"DNS2", kDns2.value, kDns2Entry.value,
       [](const std::string& v) { sim::SetText("Get3GDNS", 1, v); }, "10.4.5.6", "10.8.8.8"},
      {"server", kServerIp.value, kServerIpEntry.value,
       [](const std::string& v) { sim::SetText("Get3GServerIP", v); }, "192.168.7.8", "172.16.0.1"},
      {"port", kServerPort.value, kServerPortEntry.value,
       [](const std::string& v) { sim::SetOutputs("Get3GServerPort", {std::stoi(v)}); }, "8080",
       "9090"},
      {"name", kMachineName.value, kMachineNameEntry.value,
       [](const std::string& v) { sim::SetText("GetMachineName", v); }, "truck-7", "truck-8"},
      {"phone", kPhoneNumber.value, kPhoneNumberEntry.value,
       [](const std::string& v) { sim::SetText("GetPhoneNumber", 0, v); }, "+4930123", "+4930999"},
      {"SMS", kSmsContent.value, kSmsContentEntry.value,
       [](const std::string& v) { sim::SetText("GetSMSContent_ASCII", v); }, "Grüße 你好", "bye"},
  };
  return twins;
}

TEST_F(ConfigTab5Test, ControlsBesideTheFieldsAreFilledOnlyUntilTheReadHasRunToItsEnd) {
  // The values must be on the device before the tab is opened, as the staged read fills both the
  // fields and the controls beside them from it.
  for (const Twin& twin : Twins()) twin.setOnDevice(twin.first);
  StartQuietly();
  // Before the first read: the defaults.
  const std::pair<int, QString> defaults[] = {
      {kApnEntry.value, "internet"}, {kDns1Entry.value, "0.0.0.0"},
      {kDns2Entry.value, "0.0.0.0"}, {kServerIpEntry.value, "0.0.0.0"},
      {kServerPortEntry.value, "0"}, {kMachineNameEntry.value, ""},
      {kPhoneNumberEntry.value, ""}, {kSmsContentEntry.value, ""}};
  for (const auto& [id, text] : defaults) EXPECT_EQ(PageText(id), text) << id;

  OpenTracker();
  RunStagedRead();
  for (const Twin& twin : Twins()) {
    EXPECT_EQ(PageText(twin.field), QString::fromStdString(twin.first)) << twin.name;
    EXPECT_EQ(PageText(twin.entry), QString::fromStdString(twin.first)) << twin.name;
  }

  // After it, "Get" shows the device's new values beside what the user is to send.
  for (const Twin& twin : Twins()) twin.setOnDevice(twin.second);
  Click(kGetAll, kTracker);
  // The APN now shows "apn.two" in its field and still "apn.one" beside it. If "Get" filled both
  // here, it would overwrite what the user has entered to send.
  for (const Twin& twin : Twins()) {
    EXPECT_EQ(PageText(twin.field), QString::fromStdString(twin.second)) << twin.name;
    EXPECT_EQ(PageText(twin.entry), QString::fromStdString(twin.first)) << twin.name;
  }
}

TEST_F(ConfigTab5Test, GetBeforeTheReadHasRunToItsEndFillsTheControlsBesideTooAndAFailureNot) {
  for (const Twin& twin : Twins()) twin.setOnDevice(twin.first);
  StartQuietly();
  // Together these fail three settings, since both DNS addresses come through Get3GDNS.
  sim::FailFunction("Get3GAPN");
  sim::FailFunction("Get3GDNS");
  Click(kGetAll, kTracker);  // the page was never shown: the flag is still 0
  for (const Twin& twin : Twins()) {
    const bool failed =
        twin.field == kApn.value || twin.field == kDns1.value || twin.field == kDns2.value;
    SCOPED_TRACE(twin.name);
    EXPECT_EQ(PageText(twin.field), failed ? "?" : QString::fromStdString(twin.first));
    if (!failed) {
      EXPECT_EQ(PageText(twin.entry), QString::fromStdString(twin.first));
    }
  }
  EXPECT_EQ(PageText(kApnEntry), "internet") << "a failed read leaves what was there";
  EXPECT_EQ(PageText(kDns1Entry), "0.0.0.0");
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
    ConfigTab5().Query("ReadDNS1");
    EXPECT_EQ(PageText(kDns1), QString::fromStdString(c.reported));
    EXPECT_EQ(PageText(kDns1Entry), c.address);
  }
}

TEST_F(ConfigTab5Test, ValuesAreShownAsTheirListTextsOrNumbers) {
  const std::vector<Reading> readings = {
      {"Get3GServerPort", 8080, kServerPort, "8080"},
      {"GetTrackerStatus", 0, kTrackerStatus, "Disable"},
      {"GetTrackerStatus", 1, kTrackerStatus, "Enable"},
      {"GetTrackerStatus", 2, kTrackerStatus, "Undefined"},
      {"GetTrackerMode", 0, kTrackerMode, "Event"},
      {"GetTrackerMode", 1, kTrackerMode, "Continuous + Event"},
      {"GetTrackerMode", -1, kTrackerMode, "Undefined"},
      {"GetTrackerDelayTime", 45, kActivationTime, "45 Second"},
      {"GetTrackerDelayTime", 420, kActivationTime, "7 min"},
      {"GetTrackerDelayTime", 600, kActivationTime, "10 min"},
      {"GetTrackerResponseTime", 3600, kSendPeriod, "60 min"},
      {"GetTrackerResponseTime", 43200, kSendPeriod, "720 min"},
      {"GetTrackerResponseTime", 120, kSendPeriod, "120 Second"},
      {"GetTrackerThreshtap", 100, kAccelerationForce, "100"},
      {"GetTrackerThreshtap", 64, kAccelerationForce, "4 g"},
      {"GetTrackerThreshtap", 255, kAccelerationForce, "16 g"},
      {"GetTrackerAngle", 150, kTiltAngle, "150"},
      {"GetTrackerAngle", 196, kTiltAngle, "50°"},
      {"GetTrackerAngle", 222, kTiltAngle, "60°"},
      {"GetSMSStatus", 1, kSmsStatus, "Enable"},
      {"GetSMSStatus", 7, kSmsStatus, "Undefined"},
      {"GetSMSCodingType", 0, kSmsCodingType, "ASCII Code"},
      {"GetSMSCodingType", 1, kSmsCodingType, "Unicode"},
      {"GetSMSCodingType", 2, kSmsCodingType, "Undefined"},
  };
  StartQuietly();
  auto& page = ConfigTab5();
  ExpectReadingsShown(readings, kTracker, [&page] {
    for (const char* query :
         {"ReadServerPort", "ReadTrackerStatus", "ReadTrackerMode", "ReadTrackerDelayTime",
          "ReadTrackerResponseTime", "ReadTrackerThreshtap", "ReadTrackerAngle", "ReadSMSStatus",
          "ReadSMSCodingType"})
      page.Query(query);
  });
}

TEST_F(ConfigTab5Test, SmsTextIsReadInTheCodingTheDeviceLastReported) {
  StartQuietly();
  auto& page = ConfigTab5();
  ASSERT_TRUE(sim::SetText("GetSMSContent_Unicode", "Grüße 你好"));

  // No coding reported yet: the message is not asked for.
  EXPECT_EQ(page.SmsCodingType(), -1);
  page.Query("ReadSMSContent");
  EXPECT_EQ(PageText(kSmsContent), "?");
  EXPECT_TRUE(Calls().empty());

  ASSERT_TRUE(sim::SetOutputs("GetSMSCodingType", {1}));
  page.Query("ReadSMSCodingType");
  page.Query("ReadSMSContent");
  EXPECT_EQ(LastCall("GetSMSContent_Unicode").args, std::vector<std::int64_t>{64});
  EXPECT_EQ(PageText(kSmsContent), "Grüße 你好");
  EXPECT_EQ(PageText(kSmsContentEntry), "Grüße 你好");

  // A failed read of the coding keeps the one reported before.
  sim::FailFunction("GetSMSCodingType");
  page.Query("ReadSMSCodingType");
  EXPECT_EQ(PageText(kSmsCodingType), "?");
  EXPECT_EQ(page.SmsCodingType(), 1);
  sim::ClearFailures();

  // A coding the page does not know: "Undefined", and the message is not asked for.
  ASSERT_TRUE(sim::SetOutputs("GetSMSCodingType", {2}));
  sim::ClearJournal();
  page.Query("ReadSMSCodingType");
  page.Query("ReadSMSContent");
  EXPECT_EQ(PageText(kSmsCodingType), "Undefined");
  EXPECT_EQ(PageText(kSmsContent), "?");
  EXPECT_EQ(PageText(kSmsContentEntry), "Grüße 你好") << "the text to send stays";
  EXPECT_EQ(Calls(), std::vector<std::string>{"GetSMSCodingType"});
}

TEST_F(ConfigTab5Test, DeviceTextsAreShownUpToTheirBufferLessItsTerminator) {
  const std::string longText(200, 'x');
  struct Case {
    const char* getter;
    int field;
    std::size_t shown;
  };
  // One less than the buffer passed in each query: 65 bytes give 64 characters, 16 give 15, 128
  // give 127, 32 give 31 and 17 give 16. The phone number's size is not among its recorded
  // arguments, so its 19 is checked only here.
  const Case cases[] = {{"Get3GAPN", kApn.value, 64},
                        {"GetMachineName", kMachineName.value, 15},
                        {"GetPhoneNumber", kPhoneNumber.value, 19},
                        {"GetSMSContent_ASCII", kSmsContent.value, 127},
                        {"GetIMEI", kImei.value, 31},
                        {"Get3GServerIP", kServerIp.value, 16}};
  // All texts are set before the page opens, so that a single staged read covers every row.
  for (const Case& c : cases) ASSERT_TRUE(sim::SetText(c.getter, longText)) << c.getter;
  StartQuietly();
  OpenTracker();
  RunStagedRead();
  for (const Case& c : cases) {
    EXPECT_EQ(PageText(c.field), QString(static_cast<qsizetype>(c.shown), 'x')) << c.getter;
  }
}

TEST_F(ConfigTab5Test, GetMovesTheBarBeforeEachQueryPausesAfterEachButTheLastAndReports) {
  // The simulated device starts with no phone number and no message. Both need a text here, or the
  // check at the end that no field is left empty would fail.
  ASSERT_TRUE(sim::SetText("GetPhoneNumber", 0, "+100"));
  ASSERT_TRUE(sim::SetText("GetSMSContent_ASCII", "hello"));
  StartQuietly();
  OpenTracker();
  RunStagedRead();
  // Makes sure that the IMEI was filled by the staged read; otherwise finding it empty during
  // "Get" would prove nothing.
  ASSERT_EQ(PageText(kImei).isEmpty(), false);
  sim::ClearJournal();

  struct Pause {
    std::string lastCall;
    int progress;
    bool imeiEmptied;
  };
  std::vector<Pause> seen;
  // Called while the click is still being handled, so each record shows the page between two
  // queries, with the last call already in the journal.
  sleeper.onPause = [&] {
    seen.push_back({sim::Journal().back().function, Progress(), PageText(kImei).isEmpty()});
  };
  // Through the real mouse-event delivery.
  QTest::mouseClick(&Control<QPushButton>(kGetAll, kTracker), Qt::LeftButton);

  // Seventeen queries have sixteen gaps. The record at index 3, for example, must hold
  // Get3GServerIP with the bar at 18.
  ASSERT_EQ(seen.size(), 16u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].lastCall, kQueries[i].function);
    // Before the query of a setting the bar stands where the staged read puts it after.
    EXPECT_EQ(seen[i].progress, kQueries[i].progress);
  }
  // The IMEI is asked for last, so at the first pause only the emptying at the start can have
  // cleared it.
  EXPECT_TRUE(seen[0].imeiEmptied) << "every field is emptied before the device is asked";
  // The staged read waits on timers and not on the sleeper, so the pauses counted here all come
  // from "Get".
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
  Combo(kPhoneSlotChoice, kTracker).setCurrentIndex(4);  // "05"
  EXPECT_EQ(Calls().size(), 17u) << "choosing a slot reads nothing by itself";
  Click(kGetAll, kTracker);
  // The device gets the list index and not the number displayed: "05" is slot 4.
  EXPECT_EQ(LastCall("GetPhoneNumber").args, (std::vector<std::int64_t>{4, 1}));
  EXPECT_EQ(PageText(kPhoneNumber), "+500");
  // The staged read has finished, so the number to send stays that of slot 0 although another slot
  // was read.
  EXPECT_EQ(PageText(kPhoneNumberEntry), "+100");
}

TEST_F(ConfigTab5Test, FailingDeviceShowsQuestionMarksAndGetStillFinishes) {
  for (const Query& query : kQueries) sim::FailFunction(query.function);
  StartQuietly();
  OpenTracker();
  RunStagedRead();
  for (int id : kReportedFields) EXPECT_EQ(PageText(id), "?") << id;
  // The flag is set even if every query failed, because it marks that the steps have run and not
  // that they succeeded. Selecting the tab again would therefore not repeat the read.
  EXPECT_EQ(ConfigTab5().StartedFlag(), 1);

  sim::ClearFailures();
  sim::FailFunction("GetIMEI");
  Click(kGetAll, kTracker);
  EXPECT_EQ(PageText(kImei), "?");
  EXPECT_EQ(PageText(kApn), "internet");
  // The closing message is the same with and without a failure, unlike that of "Set", which names
  // the failed settings. Here only the "?" in the field tells of it.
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
      {kPhoneSlotChoice.value, {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}, 0},
      {kTrackerChoice.value, {"Disable", "Enable"}, 0},
      {kTrackerModeChoice.value, {"Event", "Continuous + Event"}, 0},
      {kActivationTimeChoice.value, {"1 min", "2 min", "3 min", "5 min", "7 min", "10 min"}, 0},
      {kSendPeriodChoice.value, {"1 min", "10 min", "60 min", "180 min", "360 min", "720 min"}, 0},
      {kAccelerationForceChoice.value, {"4 g", "8 g", "12 g", "16 g"}, 1},
      {kTiltAngleChoice.value, {"30°", "40°", "50°", "60°"}, 0},
      {kSmsChoice.value, {"Disable", "Enable"}, 0},
      {kSmsCodingTypeChoice.value, {"ASCII", "Unicode"}, 0},
  };
  for (const List& list : lists) {
    QComboBox& combo = Combo(list.id, kTracker);
    EXPECT_EQ(Items(combo), list.items) << list.id;
    EXPECT_EQ(combo.currentIndex(), list.initial) << list.id;
  }
  EXPECT_EQ(Progress(), 0);
  EXPECT_TRUE(Calls().empty()) << "the page reads nothing before it is shown";
}

}  // namespace
}  // namespace kmr4150::test
