// "Get" and "Set" of the "Tracker" page on the real sleeper: each run's duration beside its
// floor (the sum of its pauses plus the same device calls made directly), and the largest gap
// between two paints of the progress bar while it runs. Goals: at most 1.05 times the floor,
// gaps of at most 120 ms.
//   utility_tracker_pacing_benchmark [RUNS]
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "CallGroup.h"
#include "Catalogue.h"
#include "KMR4150.h"
#include "MakeUtility.h"
#include "OffscreenScreen.h"
#include "TabControl.h"
#include "pages/DialogConfigTab5.h"
#include "platform/PowerService.h"
#include "platform/SystemPlatform.h"
#include "resources/ConfigTab5Template.h"

namespace {

using kmr4150::CDialogConfigTab5;
namespace settings = kmr4150::settings;

constexpr int kTrackerTab = 4;

// Takes the place of the modal box that ends each run, which would wait for the user.
class SilentMessageBoxes final : public kmr4150::MessageBoxPresenter {
 public:
  void Show(QWidget*, const QString&) override {}
};

// The real sleeper, timed: what the pauses took beside what they were asked to take.
class TimedSleeper final : public kmr4150::Sleeper {
 public:
  void Sleep(int ms, QWidget& keptPainted) override {
    QElapsedTimer timer;
    timer.start();
    sleeper_.Sleep(ms, keptPainted);
    takenNs += timer.nsecsElapsed();
    askedMs += ms;
  }
  qint64 takenNs = 0;
  qint64 askedMs = 0;

 private:
  kmr4150::QtSleeper sleeper_;
};

// Times of the paints of one widget, on the benchmark's clock.
class PaintClock final : public QObject {
 public:
  explicit PaintClock(const QElapsedTimer& clock) : clock_(clock) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) paintsNs.push_back(clock_.nsecsElapsed());
    return false;
  }
  std::vector<qint64> paintsNs;

 private:
  const QElapsedTimer& clock_;
};

// The device calls of "Get": its sixteen paced queries, through the settings' groups as the
// page makes them, and the IMEI.
void GetCalls() {
  const auto read = [](const settings::Setting& setting) {
    const settings::CallGroup& group = settings::GroupOf(setting);
    std::vector<settings::Value> values(group.members.size());
    group.read(values);
  };
  for (const settings::Setting* setting :
       {&settings::kApn, &settings::kDns1, &settings::kDns2, &settings::kServerIp,
        &settings::kServerPort, &settings::kMachineName}) {
    read(*setting);
  }
  std::string text;
  settings::ReadPhoneNumber(0, text);
  for (const settings::Setting* setting :
       {&settings::kTracker, &settings::kTrackerMode, &settings::kTrackerActivationTime,
        &settings::kTrackerSendPeriod, &settings::kTrackerAccelerationForce,
        &settings::kTrackerTiltAngle, &settings::kSms}) {
    read(*setting);
  }
  std::int32_t coding = 0;
  settings::ReadSmsCoding(coding);
  settings::ReadSmsAsciiText(text);
  std::array<char, 32> imei{};
  GetIMEI(imei.data(), static_cast<std::int32_t>(imei.size()));
}

// The device calls of "Set" with the page's initial choices on a board with its defaults,
// through the settings' groups as the page makes them.
void SetCalls() {
  using settings::Value;
  const std::pair<const settings::Setting*, Value> writes[] = {
      {&settings::kApn, std::string("internet")},
      {&settings::kDns1, std::string("8.8.8.8")},
      {&settings::kDns2, std::string("8.8.4.4")},
      {&settings::kServerIp, std::string("192.168.1.100")},
      {&settings::kServerPort, 5000},
      {&settings::kMachineName, std::string("KMR4150")},
      {&settings::kTracker, 0},
      {&settings::kTrackerMode, 0},
      {&settings::kTrackerActivationTime, 60},
      {&settings::kTrackerSendPeriod, 60},
      {&settings::kTrackerAccelerationForce, 128},
      {&settings::kTrackerTiltAngle, 128},
      {&settings::kSms, 0}};
  for (const auto& [setting, value] : writes) {
    settings::GroupOf(*setting).write(std::span(&value, 1));
  }
  settings::WritePhoneNumber(0, std::string());
  settings::WriteSmsCoding(0);
  settings::WriteSmsAsciiText(std::string());
}

// Mean time of one run of calls, in ms.
double DeviceCallsMs(const std::function<void()>& calls) {
  constexpr int kRepeats = 2000;
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kRepeats; ++i) calls();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6 / kRepeats;
}

struct Run {
  double ms;
  double largestGapMs;
  double pauseOverrunMs;  // what the pauses took beyond what they were asked
};

// Presses button and returns how long its command took and the largest gap between two
// paints of the progress bar from the press to its end.
Run Press(QPushButton& button, PaintClock& paints, TimedSleeper& sleeper,
          const QElapsedTimer& clock) {
  paints.paintsNs.clear();
  sleeper.takenNs = 0;
  sleeper.askedMs = 0;
  const qint64 startNs = clock.nsecsElapsed();
  button.click();
  const qint64 endNs = clock.nsecsElapsed();
  std::vector<qint64> marks{startNs};
  marks.insert(marks.end(), paints.paintsNs.begin(), paints.paintsNs.end());
  marks.push_back(endNs);
  qint64 largestGapNs = 0;
  for (std::size_t i = 1; i < marks.size(); ++i) {
    largestGapNs = std::max(largestGapNs, marks[i] - marks[i - 1]);
  }
  return {static_cast<double>(endNs - startNs) / 1e6, static_cast<double>(largestGapNs) / 1e6,
          static_cast<double>(sleeper.takenNs) / 1e6 - static_cast<double>(sleeper.askedMs)};
}

void RunEventsFor(int ms) {
  const QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void Report(const char* command, const std::vector<Run>& runs, double floorMs) {
  std::vector<Run> sorted = runs;
  std::sort(sorted.begin(), sorted.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
  const Run& median = sorted[sorted.size() / 2];
  const Run& worst = sorted.back();
  double largestGap = 0;
  for (const Run& run : runs) largestGap = std::max(largestGap, run.largestGapMs);
  std::printf(
      "%s: median %.1f ms, worst %.1f ms over %zu runs; floor %.1f ms; ratio median %.3f, worst "
      "%.3f (goal <= 1.05)\n"
      "  pauses overran what they were asked by %.1f ms in the median run, %.1f ms in the "
      "worst; the rest beyond the floor: %.1f ms in the median run\n"
      "  largest gap between progress-bar paints %.1f ms (goal <= 120)\n",
      command, median.ms, worst.ms, runs.size(), floorMs, median.ms / floorMs, worst.ms / floorMs,
      median.pauseOverrunMs, worst.pauseOverrunMs, median.ms - median.pauseOverrunMs - floorMs,
      largestGap);
}

}  // namespace

int main(int argc, char** argv) {
  kmr4150::UseOffscreenScreen(KMR_OFFSCREEN_ORDINARY_SCREEN);
  QApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  kmr4150::RefusingPowerService power;
  kmr4150::SystemPlatform system(power);
  SilentMessageBoxes messageBoxes;
  TimedSleeper sleeper;
  kmr4150::Platform platform{system.timers, messageBoxes, system.clock,
                             sleeper,       power,        system.journal};
  const kmr4150::Utility dialog = kmr4150::MakeUtility(platform);
  dialog->show();
  dialog->Tabs().Bar().setCurrentIndex(kTrackerTab);
  auto& page = *qobject_cast<CDialogConfigTab5*>(&dialog->Page(kTrackerTab));
  const QDeadlineTimer readDeadline(10000);
  while (page.StartedFlag() == 0 && !readDeadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  RunEventsFor(200);  // the page painted once as a whole

  QElapsedTimer clock;
  clock.start();
  PaintClock paints(clock);
  page.Controls()[kmr4150::config_tab5::kProgress].installEventFilter(&paints);
  QPushButton& get = page.Controls()[kmr4150::config_tab5::kGetAll];
  QPushButton& set = page.Controls()[kmr4150::config_tab5::kSetAll];

  std::vector<Run> getRuns;
  std::vector<Run> setRuns;
  for (int run = 0; run < runs; ++run) {
    getRuns.push_back(Press(get, paints, sleeper, clock));
    RunEventsFor(50);
    setRuns.push_back(Press(set, paints, sleeper, clock));
    RunEventsFor(50);
  }

  constexpr int kGetPauses = 16;
  constexpr int kSetPauses = 15;
  const double getFloor = kGetPauses * CDialogConfigTab5::kPauseMs + DeviceCallsMs(GetCalls);
  const double setFloor = kSetPauses * CDialogConfigTab5::kPauseMs + DeviceCallsMs(SetCalls);
  std::printf("platform %s\n", qgetenv("QT_QPA_PLATFORM").constData());
  Report("Get", getRuns, getFloor);
  Report("Set", setRuns, setFloor);
  return 0;
}
