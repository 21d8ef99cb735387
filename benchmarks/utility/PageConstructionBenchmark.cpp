// What each page adds to start-up: the time to construct it (controls built, choice lists
// filled, buttons wired; no device call), as the main dialog does for every page at start.
// Prints the median over many constructions per page, and the same for an empty page frame.
//   utility_page_construction_benchmark [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "DialogControls.h"
#include "pages/DialogConfigTab1.h"
#include "pages/DialogConfigTab2.h"
#include "pages/DialogConfigTab3.h"
#include "pages/PlaceholderPage.h"
#include "platform/PowerService.h"
#include "platform/QtTimerService.h"
#include "platform/Sleeper.h"
#include "platform/SystemLocalClock.h"

namespace {

struct PageFactory {
  const char* name;
  std::function<std::unique_ptr<QWidget>(QWidget&, const kmr4150::Platform&)> make;
};

double MedianMicroseconds(const PageFactory& factory, QWidget& host,
                          const kmr4150::Platform& platform, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    auto page = factory.make(host, platform);
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e3);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

  kmr4150::QtTimerService timers;
  kmr4150::QtMessageBoxPresenter messageBoxes;
  kmr4150::SystemLocalClock clock;
  kmr4150::QtSleeper sleeper;
  kmr4150::RefusingPowerService power;
  const kmr4150::Platform platform{timers, messageBoxes, clock, sleeper, power};
  QWidget host;
  host.setFont(kmr4150::DialogControls::DialogFont());

  const PageFactory factories[] = {
      {"empty page frame",
       [](QWidget& parent, const kmr4150::Platform&) -> std::unique_ptr<QWidget> {
         return std::make_unique<kmr4150::PlaceholderPage>(parent, 136);
       }},
      {"Config 1",
       [](QWidget& parent, const kmr4150::Platform& p) -> std::unique_ptr<QWidget> {
         return std::make_unique<kmr4150::CDialogConfigTab1>(parent, p);
       }},
      {"Config 2",
       [](QWidget& parent, const kmr4150::Platform& p) -> std::unique_ptr<QWidget> {
         return std::make_unique<kmr4150::CDialogConfigTab2>(parent, p);
       }},
      {"Config 3",
       [](QWidget& parent, const kmr4150::Platform& p) -> std::unique_ptr<QWidget> {
         return std::make_unique<kmr4150::CDialogConfigTab3>(parent, p);
       }},
  };
  std::printf("page construction, median of %d runs each (platform %s)\n", runs,
              qgetenv("QT_QPA_PLATFORM").constData());
  for (const PageFactory& factory : factories) {
    std::printf("  %-17s %8.1f us\n", factory.name,
                MedianMicroseconds(factory, host, platform, runs));
  }
  return 0;
}
