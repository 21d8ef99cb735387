// 10,000 system-alarm notifications fired from the simulated board's own thread within one
// second while the "Event" page is shown. Prints the user-interface thread's stalls as seen
// by a 10 ms probe timer (99th percentile and largest; goal: at most 20 ms at the 99th),
// the lines the log kept (goal: exactly the last 100, in order) and resident memory before
// and after (goal: no growth beyond 1 MB).
//   utility_event_flood_benchmark [NOTIFICATIONS]
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "KMR4150SimControl.h"
#include "MakeUtility.h"
#include "ManualLocalClock.h"
#include "OffscreenScreen.h"
#include "TabControl.h"
#include "platform/PowerService.h"
#include "platform/SystemPlatform.h"
#include "resources/ConfigTab8Template.h"

namespace {

constexpr int kEventPage = 7;
constexpr int kLinesKept = 100;
constexpr int kProbeMs = 10;

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void RunEventsFor(int ms) {
  const QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

QString LineStamp(const QDateTime& time) {
  return QString::asprintf("%d/%d/%d %d:%d:%d ", time.date().year(), time.date().month(),
                           time.date().day(), time.time().hour(), time.time().minute(),
                           time.time().second());
}

}  // namespace

int main(int argc, char** argv) {
  kmr4150::UseOffscreenScreen(KMR_OFFSCREEN_ORDINARY_SCREEN);
  QApplication application(argc, argv);
  const int notifications = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;

  kmr4150::RefusingPowerService power;
  kmr4150::SystemPlatform system(power);
  // Every reading a second later than the last, so that each line's stamp tells its place.
  const QDateTime firstReading(QDate(2026, 1, 1), QTime(0, 0, 0));
  kmr4150::test::ManualLocalClock clock;
  clock.Set(firstReading);
  clock.SetTicking(true);
  kmr4150::Platform platform{system.timers, system.messageBoxes, clock, system.sleeper, power};
  const kmr4150::Utility dialog = kmr4150::MakeUtility(platform);
  dialog->show();
  dialog->Tabs().Bar().setCurrentIndex(kEventPage);
  QListWidget& log = dialog->Page(kEventPage).Controls()[kmr4150::config_tab8::kEventLog];
  RunEventsFor(1500);  // page 1's staged read is over; everything is laid out
  const long residentBefore = ResidentKiB();

  // The probe: a 10 ms timer on the user-interface thread; lateness is what it stalled.
  std::vector<double> lateMs;
  QElapsedTimer sinceLastProbe;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    lateMs.push_back(
        std::max(0.0, static_cast<double>(sinceLastProbe.nsecsElapsed()) / 1e6 - kProbeMs));
    sinceLastProbe.restart();
  });
  sinceLastProbe.start();
  probe.start(kProbeMs);

  // The board's thread raises them, evenly spread over one second.
  std::atomic<bool> fired{false};
  std::thread feeder([&] {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < notifications; ++i) {
      std::this_thread::sleep_until(start +
                                    std::chrono::microseconds(1'000'000LL * i / notifications));
      kmr4150::sim::FireSystemAlarm(1);
    }
    fired = true;
  });
  QElapsedTimer flood;
  flood.start();
  while (!fired) QApplication::processEvents(QEventLoop::AllEvents, 5);
  feeder.join();
  kmr4150::sim::WaitForNotifications(std::chrono::seconds(10));
  RunEventsFor(200);
  const double floodMs = static_cast<double>(flood.elapsed());
  probe.stop();
  RunEventsFor(300);
  const long residentAfter = ResidentKiB();

  bool lastHundredInOrder = log.count() == kLinesKept;
  for (int row = 0; row < log.count() && lastHundredInOrder; ++row) {
    const QString expected = LineStamp(firstReading.addSecs(notifications - log.count() + row)) +
                             QStringLiteral("Over voltage");
    lastHundredInOrder = log.item(row)->text() == expected;
  }

  std::sort(lateMs.begin(), lateMs.end());
  const double p99 = lateMs.empty() ? 0 : lateMs[lateMs.size() * 99 / 100];
  const double worst = lateMs.empty() ? 0 : lateMs.back();
  std::printf("notifications fired:        %d in %.0f ms (library thread)\n", notifications,
              floodMs);
  std::printf(
      "UI stall, 10 ms probes:     p99 %.1f ms, largest %.1f ms over %zu probes"
      " (goal: p99 <= 20 ms)\n",
      p99, worst, lateMs.size());
  std::printf("lines kept:                 %d, %s (goal: exactly the last 100, in order)\n",
              log.count(), lastHundredInOrder ? "the last ones in order" : "NOT the last in order");
  std::printf(
      "resident memory:            %ld KiB before, %ld KiB after, growth %ld KiB"
      " (goal: <= 1024 KiB)\n",
      residentBefore, residentAfter, residentAfter - residentBefore);
  return lastHundredInOrder ? 0 : 1;
}
