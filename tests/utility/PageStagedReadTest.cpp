/*
 * Drives the staged reads of two dialog pages from one table and compares the simulated device's
 * call journal, and the fields written, with that table. Tests that step the fixture's timers by
 * hand can pin each call to the millisecond; the last one builds its own dialogs on Qt's timers
 * and waits instead. The simulation is shared state, so each pass over the table resets it before
 * a dialog starts and the tab is opened.
 */
#include <QApplication>
#include <QTest>

#include "UtilityFixture.h"
#include "platform/QtTimerService.h"
#include "resources/ConfigTab2Template.h"
#include "resources/ConfigTab3Template.h"

namespace kmr4150::test {
namespace {

using PageStagedReadTest = UtilityFixture;

// A page's staged read: the device call of each step, the fields in the order they are
// filled, and the time between steps.
struct StagedRead {
  const char* page;
  // Zero-based tab index, which also picks the page in Page() and Text().
  int tab;
  int intervalMs;
  std::vector<std::string> calls;
  // Can't be paired with calls by index, since one call may fill several fields: "Config 2" fills
  // 14 fields from 7 calls.
  std::vector<int> fields;
};

const StagedRead kStagedReads[] = {
    {"Config 2",
     1,
     100,
     {"GetGPOStatus", "GetGPIStatus", "GetSIMCardStatus", "GetProgramLEDStatus",
      "GetWakeOnLanStatus", "GetExternal12VStatus", "GetExternal5VStatus"},
     {config_tab2::kGpo1Status.value, config_tab2::kGpo2Status.value,
      config_tab2::kGpo3Status.value, config_tab2::kGpo4Status.value,
      config_tab2::kGpi1Status.value, config_tab2::kGpi2Status.value,
      config_tab2::kGpi3Status.value, config_tab2::kGpi4Status.value,
      config_tab2::kSim1Status.value, config_tab2::kSim2Status.value,
      config_tab2::kProgramLedStatus.value, config_tab2::kWakeOnLanStatus.value,
      config_tab2::kExternal12VStatus.value, config_tab2::kExternal5VStatus.value}},
    {"Config 3",
     2,
     50,
     {"GetStartupShutdownOption", "GetPowerType", "GetDelayTimeOption", "GetAlarmTimer",
      "GetRTCStatus"},
     {config_tab3::kVoltageLevelStatus.value, config_tab3::kPowerTypeStatus.value,
      config_tab3::kPowerOffTimeStatus.value, config_tab3::kPowerOnTimeStatus.value,
      config_tab3::kDelayOffStatus.value, config_tab3::kDelayOnStatus.value,
      config_tab3::kAlarmHourStatus.value, config_tab3::kAlarmMinuteStatus.value,
      config_tab3::kAlarmSecondStatus.value, config_tab3::kAlarmStatus.value}},
};

bool CallsAny(const std::vector<std::string>& calls, const std::vector<std::string>& functions) {
  for (const auto& function : functions) {
    if (std::find(calls.begin(), calls.end(), function) != calls.end()) return true;
  }
  return false;
}

TEST_F(PageStagedReadTest, CreatingTheDialogAsksTheDeviceNothing) {
  dialog.reset(new CKMR4150_UtilityDlg(platform));
  EXPECT_TRUE(sim::Journal().empty());
}

TEST_F(PageStagedReadTest, FirstOpeningReadsOneStepPerIntervalInOrderAndOnlyOnce) {
  for (const StagedRead& read : kStagedReads) {
    SCOPED_TRACE(read.page);
    sim::Reset();
    fieldWrites.clear();
    Start();
    timers.Advance(2000);  // "Config 1" has read and keeps its live values; this page not
    EXPECT_FALSE(CallsAny(Calls(), read.calls)) << "read before it was opened";

    RecordFieldWrites(read.tab);
    SelectTab(read.tab);
    // Cleared after the tab change, so the first call has to come from a timer: a read made inside
    // SelectTab would be wiped here and the next check would find no call.
    sim::ClearJournal();
    timers.Advance(0);  // the first step comes at once
    ASSERT_EQ(Calls(), std::vector<std::string>{read.calls[0]});
    // Each step is checked on both sides of its due time. With a 100 ms interval, step 1 must
    // still be missing after 99 ms and present after 100, so the seventh call comes at 600 ms.
    for (std::size_t step = 1; step < read.calls.size(); ++step) {
      timers.Advance(read.intervalMs - 1);
      ASSERT_EQ(Calls().size(), step) << "step " << step << " came early";
      timers.Advance(1);
      ASSERT_EQ(Calls().size(), step + 1) << "step " << step << " is late";
    }
    EXPECT_EQ(Calls(), read.calls);
    EXPECT_EQ(fieldWrites, read.fields);
    // The reference cast throws if the page is not a StagedReadPage.
    const auto& page = dynamic_cast<const StagedReadPage&>(dialog->Page(read.tab));
    EXPECT_EQ(page.StepCounter(), read.calls.size());

    // Over: no timer runs, and opening the page again reads nothing.
    timers.Advance(5000);
    // Leaving first makes the second SelectTab a real tab change. The whole journal is compared
    // afterwards, so a call from any page would show.
    SelectTab(0);
    SelectTab(read.tab);
    timers.Advance(5000);
    EXPECT_EQ(Calls(), read.calls);
  }
}

TEST_F(PageStagedReadTest, LeavingThePageAtOnceStillCompletesTheReadExactlyOnce) {
  for (const StagedRead& read : kStagedReads) {
    SCOPED_TRACE(read.page);
    sim::Reset();
    Start();
    SelectTab(read.tab);
    // Runs the first step only; the remaining steps fall due while the page is hidden, and the
    // second visit must not start them again.
    timers.Advance(0);
    SelectTab(0);
    timers.Advance(5000);
    SelectTab(read.tab);
    timers.Advance(5000);
    for (const auto& function : read.calls) EXPECT_EQ(CountCalls(function), 1) << function;
  }
}

TEST_F(PageStagedReadTest, FailingDeviceShowsQuestionMarksInEveryField) {
  for (const StagedRead& read : kStagedReads) {
    SCOPED_TRACE(read.page);
    sim::Reset();
    for (const auto& function : read.calls) sim::FailFunction(function);
    Start();
    SelectTab(read.tab);
    timers.Advance(5000);
    for (int id : read.fields) EXPECT_EQ(Text(id, read.tab), "?") << id;
    // A failed call is neither retried nor allowed to stop the steps after it.
    for (const auto& function : read.calls) EXPECT_EQ(CountCalls(function), 1) << function;
  }
}

// The same staged read on Qt's own timers and event loop.
TEST_F(PageStagedReadTest, RunsOnTheRealEventLoop) {
  // Declared outside the loop so that both outlive every dialog built on them.
  QtTimerService qtTimers;
  Platform qtPlatform{qtTimers, messageBoxes, clock, sleeper, power, eventJournal};
  for (const StagedRead& read : kStagedReads) {
    SCOPED_TRACE(read.page);
    sim::Reset();
    auto realDialog = std::make_unique<CKMR4150_UtilityDlg>(qtPlatform);
    realDialog->Create();
    realDialog->show();
    realDialog->Tabs().Bar().setCurrentIndex(read.tab);
    // Waits for the last call of the sequence, so the earlier ones must already be in the journal
    // when they are counted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CountCalls(read.calls.back()) == 1; }, 5000));
    for (const auto& function : read.calls) EXPECT_EQ(CountCalls(function), 1) << function;
    EXPECT_NE(realDialog->Page(read.tab).Controls().Text(read.fields.back()), "");
  }
}

}  // namespace
}  // namespace kmr4150::test
