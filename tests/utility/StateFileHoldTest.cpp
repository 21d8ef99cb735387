// The window on a board shared through a state file (KMR4150_SIM_STATE) keeps answering while
// another program holds the state file's lock: its pages' readings and live refreshes do not
// wait for that lock, so a tab click, delivered through Qt's event loop as the window system
// delivers it, is taken at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "KMR4150SimControl.h"
#include "MakeUtility.h"
#include "ScratchFolder.h"
#include "TabControl.h"
#include "UtilityFixture.h"
#include "files/FileLock.h"
#include "platform/QtTimerService.h"

namespace kmr4150::test {
namespace {

using namespace std::chrono_literals;

// The pages that read live values while they are shown: Config 1, G-Sensor and Battery.
constexpr int kLivePages[] = {0, 3, 5};
constexpr int kClicks = 9;
constexpr double kLongestAnswerMs = 100;

// The program's own timers, on Qt's event loop; the rest as the other window tests have it.
class StateFileHoldTest : public ::testing::Test, protected TestPlatform<QtTimerService> {
 protected:
  // The board reads the variable when it first serves a call, which is after this.
  static void SetUpTestSuite() {
    folder_ = new files::ScratchFolder;
    ::setenv("KMR4150_SIM_STATE", StatePath().c_str(), 1);
  }
  static void TearDownTestSuite() {
    ::unsetenv("KMR4150_SIM_STATE");
    delete folder_;
  }
  static std::string StatePath() { return *folder_ / "board.json"; }

  static files::ScratchFolder* folder_;
};

files::ScratchFolder* StateFileHoldTest::folder_ = nullptr;

TEST_F(StateFileHoldTest, TabClicksAreAnsweredAtOnceWhileAnotherProgramHoldsTheStateFilesLock) {
  sim::Reset();
  ASSERT_TRUE(sim::SetOutputs("GetBackupBatteryVoltage", {3650})) << "the state file is not kept";
  Utility dialog = MakeUtility(platform);
  dialog->show();
  QTabBar& bar = dialog->Tabs().Bar();
  // Every page once before, built and read, so that what is measured is the wait alone.
  for (int page = 0; page < bar.count(); ++page) {
    bar.setCurrentIndex(page);
    QTest::qWait(150);
  }
  bar.setCurrentIndex(kLivePages[0]);
  QTest::qWait(150);

  // Another open file of the lock: another program's hold, which it keeps through the clicks.
  const files::FileLock hold = files::FileLock::Acquire(StatePath() + ".lock", 0ms);
  ASSERT_TRUE(hold.Held()) << hold.Reason();
  sim::ClearJournal();

  // Each click's press and release on the tab of a live page, made here: an event takes the
  // pointing device of the user-interface thread.
  std::vector<std::pair<QMouseEvent*, QMouseEvent*>> clicks;
  for (int click = 0; click < kClicks; ++click) {
    const QPoint at = bar.tabRect(kLivePages[(click + 1) % 3]).center();
    const QPoint global = bar.mapToGlobal(at);
    clicks.emplace_back(new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                        Qt::LeftButton, Qt::NoModifier),
                        new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                        Qt::NoButton, Qt::NoModifier));
  }
  std::vector<double> answersMs;
  using Clock = std::chrono::steady_clock;
  std::atomic<Clock::rep> clickedAt{0};
  std::atomic<int> answered{0};
  QObject::connect(&bar, &QTabBar::currentChanged, &bar, [&] {
    const Clock::duration since = Clock::now().time_since_epoch() - Clock::duration(clickedAt);
    answersMs.push_back(std::chrono::duration<double, std::milli>(since).count());
    answered.fetch_add(1);
  });
  // The clicks come from another thread, as the window system's do: posted while the
  // user-interface thread may be in a device call, they wait until it comes back.
  std::atomic<bool> stop{false};
  std::thread clicker([&] {
    for (int click = 0; click < kClicks && !stop; ++click) {
      clickedAt = Clock::now().time_since_epoch().count();
      QCoreApplication::postEvent(&bar, clicks[static_cast<std::size_t>(click)].first);
      QCoreApplication::postEvent(&bar, clicks[static_cast<std::size_t>(click)].second);
      clicks[static_cast<std::size_t>(click)] = {};
      while (answered.load() <= click && !stop) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(150ms);  // the page shown long enough for its live reading
    }
  });
  const bool allAnswered = QTest::qWaitFor([&] { return answered.load() == kClicks; }, 20'000);
  stop = true;
  clicker.join();
  for (const auto& [press, release] : clicks) {
    delete press;  // those never posted
    delete release;
  }

  EXPECT_TRUE(allAnswered) << answered.load() << " of " << kClicks << " clicks answered";
  for (std::size_t click = 0; click < answersMs.size(); ++click) {
    EXPECT_LT(answersMs[click], kLongestAnswerMs) << "click " << click;
  }
  if (!answersMs.empty()) {
    RecordProperty("slowest_answer_ms", std::to_string(*std::ranges::max_element(answersMs)));
  }
  EXPECT_GT(sim::Journal().size(), 0u) << "the pages read nothing during the hold";
  EXPECT_TRUE(messageBoxes.shown.empty());
}

}  // namespace
}  // namespace kmr4150::test
