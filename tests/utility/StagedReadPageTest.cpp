/*
 * Checks how a page reads its values in timed steps and then refreshes a live value, on a clock
 * moved by hand instead of real time. Build makes a page whose steps and live query write into the
 * fixture's log, and Advance moves the clock so that due timers tick. The tests then look at the
 * log, the step counter or the started flag at exact moments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ManualTimerService.h"
#include "StagedReadPage.h"
#include "resources/PageTemplates.h"

namespace kmr4150::test {
namespace {

// A page frame without controls.
constexpr DialogTemplate kBlankPage{0, nullptr, kPageWidth, kPageHeight, {}};

// A page whose steps and live rule only record that they ran.
class RecordingPage final : public StagedReadPage {
 public:
  // The steps keep a reference to log, so it must outlive the page. An empty firstLive leaves out
  // the live refresh.
  RecordingPage(QWidget& host, TimerService& timers, std::vector<std::string>& log,
                std::optional<int> firstLive, StartedWhen startedWhen = StartedWhen::kAtStart)
      : StagedReadPage(
            kBlankPage, host, timers,
            {.steps = {[&log] { log.push_back("step 0"); }, [&log] { log.push_back("step 1"); },
                       [&log] { log.push_back("step 2"); }},
             .stepIntervalMs = 50,
             .firstLiveIntervalMs = firstLive,
             .liveQuery = [&log] { log.push_back("live"); },
             .startedWhen = startedWhen}) {}
};

class StagedReadPageTest : public ::testing::Test {
 protected:
  void Build(std::optional<int> firstLive, StartedWhen startedWhen = StartedWhen::kAtStart) {
    page = std::make_unique<RecordingPage>(host, timers, log, firstLive, startedWhen);
    host.show();
    page->show();
  }

  ManualTimerService timers;
  std::vector<std::string> log;
  QWidget host;
  // Declared last so that it is destroyed first: the page is given host, timers and log by
  // reference.
  std::unique_ptr<RecordingPage> page;
};

TEST_F(StagedReadPageTest, RunsOncePerProgramRunOneStepPerTick) {
  Build(std::nullopt);
  EXPECT_EQ(page->StartedFlag(), 0);
  EXPECT_FALSE(page->StagedReadFinished());
  page->StartStagedRead();
  EXPECT_EQ(page->StartedFlag(), 1);
  timers.Advance(0);
  EXPECT_EQ(log, std::vector<std::string>{"step 0"});
  timers.Advance(49);
  EXPECT_EQ(log.size(), 1u);
  page->StartStagedRead();  // already started: changes nothing
  // 49 + 1 = 50 ms since step 0, so step 1 is due. Had the second start begun the read anew, step
  // 0 would stand twice in the log below.
  timers.Advance(1);
  EXPECT_FALSE(page->StagedReadFinished());
  timers.Advance(50);
  EXPECT_EQ(log, (std::vector<std::string>{"step 0", "step 1", "step 2"}));
  EXPECT_TRUE(page->StagedReadFinished());
  EXPECT_EQ(page->StepCounter(), 3u);
  // Without a live refresh nothing ticks once the steps are done.
  timers.Advance(10000);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(StagedReadPageTest, LiveRefreshQueriesOnlyWhileVisibleAndKeepsTicking) {
  Build(500);
  page->StartStagedRead();
  // Steps run at 0, 50 and 100 ms, so this one call finishes the read and the live wait counts
  // from 100 ms.
  timers.Advance(100);
  log.clear();
  timers.Advance(499);
  EXPECT_TRUE(log.empty());
  timers.Advance(1);  // first live tick 500 ms after the last step
  EXPECT_EQ(log, std::vector<std::string>{"live"});

  page->hide();
  timers.Advance(1000);
  EXPECT_EQ(log.size(), 1u);
  page->show();
  // The query comes within 200 ms of showing, sooner than the 500 ms first wait, so hiding and
  // showing does not begin that wait again.
  timers.Advance(200);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(StagedReadPageTest, ReadStartedByItsClosingStepRestartsUntilItHasRunToItsEnd) {
  // Starting again after n ticks: before the closing tick (the fourth) the read starts over
  // from step 0, at once; after it nothing happens.
  struct Case {
    int ticksBefore;
    bool restarts;
  };
  for (const Case c : {Case{1, true}, Case{3, true}, Case{4, false}}) {
    SCOPED_TRACE(c.ticksBefore);
    log.clear();
    Build(std::nullopt, StartedWhen::kAtClosingStep);
    page->StartStagedRead();
    EXPECT_EQ(page->StartedFlag(), 0) << "starting does not set the flag";
    timers.Advance(0);
    // The first tick needs no waiting, so n ticks take 50 * (n - 1) ms: 0 for one, 100 for three,
    // 150 for four, where the closing tick sets the flag.
    timers.Advance(50 * (c.ticksBefore - 1));
    const std::uint32_t counterBefore = page->StepCounter();
    ASSERT_EQ(counterBefore, static_cast<std::uint32_t>(c.ticksBefore));
    EXPECT_EQ(page->StartedFlag(), c.ticksBefore == 4 ? 1 : 0);

    page->StartStagedRead();
    EXPECT_EQ(page->StepCounter(), c.restarts ? 0u : counterBefore);
    log.clear();
    timers.Advance(0);
    EXPECT_EQ(log, c.restarts ? std::vector<std::string>{"step 0"} : std::vector<std::string>{});
    timers.Advance(10000);
    EXPECT_EQ(page->StartedFlag(), 1);
    EXPECT_EQ(page->StepCounter(), 4u) << "the closing step counts as a step";
    EXPECT_EQ(log.size(), c.restarts ? 3u : 0u) << "no step runs twice after a restart";
  }
}

TEST_F(StagedReadPageTest, DestroyingThePageEndsItsTimers) {
  Build(100);
  page->StartStagedRead();
  timers.Advance(0);
  // Step 1 is still due in 50 ms here, so a timer is pending when the page goes.
  page.reset();
  timers.Advance(10000);  // would crash or record if a timer outlived its page
  EXPECT_EQ(log, std::vector<std::string>{"step 0"});
}

}  // namespace
}  // namespace kmr4150::test
