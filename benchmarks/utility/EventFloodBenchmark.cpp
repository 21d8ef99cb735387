// Two floods of system alarms while the "Event" page is shown.
//
// First 10,000 notifications fired from the simulated board's own thread within one second.
// Prints the user-interface thread's stalls as seen by a 10 ms probe timer (99th percentile and
// largest; goal: at most 20 ms at the 99th), the lines the log kept (goal: exactly the last
// 100, in order) and resident memory before and after (goal: no growth beyond 1 MB).
//
// Then a storm: 16 clients of the board's control socket sending alarms as fast as the board
// takes them, for 60 s. Prints the resident memory's growth (goal: at most 2 MiB), the slowest
// answer to a click sent every 50 ms throughout (goal: within 100 ms), the share of a core the
// user-interface thread used meanwhile, and when the Event log last changed after the storm's
// end (goal: within 1 s).
//   utility_event_flood_benchmark [NOTIFICATIONS [STORM_SECONDS]]
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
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

double ThisThreadCpuSeconds() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Sleeps in the event loop as the program does, rather than polling it: a user-interface
// thread that spins competes for the cores with the storm and measures its own spinning.
void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// One client of the control socket: alarms as fast as the board answers them, in lines of 64
// per write. Counts the answers "ok" and the others.
void SendAlarms(const std::string& path, const std::atomic<bool>& stop, std::atomic<long>& ok,
                std::atomic<long>& refused) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    std::perror("cannot connect to the board");
    close(fd);
    return;
  }
  std::string lines;
  for (int i = 0; i < 64; ++i) lines += "alarm 5\n";
  std::string answers;
  char buffer[4096];
  while (!stop) {
    if (send(fd, lines.data(), lines.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(lines.size()))
      break;
    for (int answered = 0; answered < 64;) {
      const ssize_t received = recv(fd, buffer, sizeof buffer, 0);
      if (received <= 0) return (void)close(fd);
      answers.append(buffer, static_cast<std::size_t>(received));
      for (std::size_t end; (end = answers.find('\n')) != std::string::npos; ++answered) {
        (answers.compare(0, end, "ok") == 0 ? ok : refused)++;
        answers.erase(0, end + 1);
      }
    }
  }
  close(fd);
}

QString LineStamp(const QDateTime& time) {
  return QString::asprintf("%d/%d/%d %d:%d:%d ", time.date().year(), time.date().month(),
                           time.date().day(), time.time().hour(), time.time().minute(),
                           time.time().second());
}

}  // namespace

int main(int argc, char** argv) {
  kmr4150::UseOffscreenScreen(KMR_OFFSCREEN_ORDINARY_SCREEN);
  // The board listens for the storm's clients.
  const std::string socketPath = "/tmp/kmr4150-flood-" + std::to_string(getpid()) + ".sock";
  setenv("KMR4150_SIM_SOCKET", socketPath.c_str(), 1);
  unsetenv("KMR4150_SIM_STATE");
  QApplication application(argc, argv);
  const int notifications = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
  const int stormSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;

  kmr4150::RefusingPowerService power;
  kmr4150::SystemPlatform system(power);
  // Every reading a second later than the last, so that each line's stamp tells its place.
  const QDateTime firstReading(QDate(2026, 1, 1), QTime(0, 0, 0));
  kmr4150::test::ManualLocalClock clock;
  clock.Set(firstReading);
  clock.SetTicking(true);
  // The system's journal, as the program records into it: its cost is part of the stalls.
  kmr4150::Platform platform{system.timers, system.messageBoxes, clock, system.sleeper,
                             power,         system.journal};
  const kmr4150::Utility dialog = kmr4150::MakeUtility(platform);
  dialog->show();
  dialog->Tabs().Bar().setCurrentIndex(kEventPage);
  QListWidget& log = dialog->Page(kEventPage).Controls()[kmr4150::config_tab8::kEventLog];
  RunEventsFor(1500);  // page 1's staged read is over; everything is laid out
  // A few alarms first, so that the figures below tell what the flood adds rather than what
  // the first use of the notifications' code and threads costs, as large for 1,000 as for
  // 100,000.
  for (int i = 0; i < kLinesKept; ++i) kmr4150::sim::FireSystemAlarm(1);
  kmr4150::sim::WaitForNotifications(std::chrono::seconds(10));
  RunEventsFor(200);
  log.clear();
  clock.Set(firstReading);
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
  while (!fired) RunEventsFor(kProbeMs);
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
  std::fflush(stdout);

  // The storm. A click every 50 ms, queued from another thread as the window system's events
  // are; its answer is the button's clicked signal on the user-interface thread.
  QPushButton button(QStringLiteral("Probe"));
  button.resize(80, 30);
  button.show();
  RunEventsFor(200);
  std::atomic<std::int64_t> clickPostedNs{0};
  std::vector<double> clickMs;
  QElapsedTimer stormClock;
  stormClock.start();
  QObject::connect(&button, &QPushButton::clicked, [&] {
    clickMs.push_back(static_cast<double>(stormClock.nsecsElapsed() - clickPostedNs.load()) / 1e6);
    clickPostedNs = 0;
  });
  qint64 lastLogChangeNs = 0;
  QObject::connect(log.model(), &QAbstractItemModel::rowsInserted,
                   [&] { lastLogChangeNs = stormClock.nsecsElapsed(); });
  const long residentBeforeStorm = ResidentKiB();
  const double uiCpuBeforeStorm = ThisThreadCpuSeconds();
  long residentPeak = residentBeforeStorm;
  std::atomic<bool> stopStorm{false};
  std::atomic<long> answeredOk{0};
  std::atomic<long> answeredOther{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < 16; ++i) {
    clients.emplace_back(SendAlarms, socketPath, std::cref(stopStorm), std::ref(answeredOk),
                         std::ref(answeredOther));
  }
  std::thread clicker([&] {
    while (!stopStorm) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (clickPostedNs.load() != 0) continue;  // the last one not answered yet
      // Qt's input events may only be made on the user-interface thread; a queued call is
      // what reaches it in the same queue.
      clickPostedNs = stormClock.nsecsElapsed();
      QMetaObject::invokeMethod(
          &button, [&button] { button.click(); }, Qt::QueuedConnection);
    }
  });
  const QDeadlineTimer stormEnd{std::chrono::seconds(stormSeconds)};
  while (!stormEnd.hasExpired()) {
    RunEventsFor(100);
    residentPeak = std::max(residentPeak, ResidentKiB());
  }
  stopStorm = true;
  const qint64 stormEndedNs = stormClock.nsecsElapsed();
  const double uiCpuShare = (ThisThreadCpuSeconds() - uiCpuBeforeStorm) /
                            (static_cast<double>(stormEndedNs) / 1e9);
  // The relay never makes the board's thread wait for this one, so the clients end at once.
  for (std::thread& client : clients) client.join();
  clicker.join();
  RunEventsFor(3000);
  const long residentAfterStorm = ResidentKiB();
  std::sort(clickMs.begin(), clickMs.end());
  const double slowestClick = clickMs.empty() ? -1 : clickMs.back();
  const double clickP99 = clickMs.empty() ? -1 : clickMs[clickMs.size() * 99 / 100];
  const double idleAfterMs =
      std::max<double>(0, static_cast<double>(lastLogChangeNs - stormEndedNs) / 1e6);
  std::printf("storm:                      16 clients for %d s, %ld alarms answered ok, %ld not\n",
              stormSeconds, answeredOk.load(), answeredOther.load());
  std::printf(
      "storm resident memory:      %ld KiB before, peak %ld KiB, after %ld KiB, growth %ld KiB"
      " (goal: <= 2048 KiB)\n",
      residentBeforeStorm, residentPeak, residentAfterStorm,
      std::max(residentPeak, residentAfterStorm) - residentBeforeStorm);
  std::printf(
      "storm clicks:               %zu answered, p99 %.1f ms, slowest %.1f ms"
      " (goal: slowest <= 100 ms)\n",
      clickMs.size(), clickP99, slowestClick);
  std::printf("storm user-interface thread: %.1f %% of a core\n", 100 * uiCpuShare);
  std::printf(
      "storm end:                  Event log last changed %.0f ms after the end"
      " (goal: <= 1000 ms); last line \"%s\"\n",
      idleAfterMs, log.count() > 0 ? qPrintable(log.item(log.count() - 1)->text()) : "");
  return lastHundredInOrder ? 0 : 1;
}
