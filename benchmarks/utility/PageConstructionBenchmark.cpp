// What each page adds to start-up, where the main dialog constructs every page, and to its
// first show, where the page builds its controls, fills its choice lists and wires its
// buttons (no device call either time). Prints the medians over many runs per page, beside
// an empty page frame.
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
#include "OffscreenScreen.h"
#include "pages/DialogConfigTab1.h"
#include "pages/DialogConfigTab2.h"
#include "pages/DialogConfigTab3.h"
#include "pages/DialogConfigTab4.h"
#include "pages/DialogConfigTab5.h"
#include "pages/DialogConfigTab6.h"
#include "pages/DialogConfigTab7.h"
#include "pages/DialogConfigTab8.h"
#include "platform/PowerService.h"
#include "platform/SystemPlatform.h"
#include "resources/PageTemplates.h"

namespace {

// A page frame without controls.
constexpr kmr4150::DialogTemplate kBlankPage{
    0, nullptr, kmr4150::kPageWidth, kmr4150::kPageHeight, {}};

struct PageFactory {
  const char* name;
  std::function<std::unique_ptr<kmr4150::ConfigPage>(QWidget&, const kmr4150::Platform&)> make;
};

template <class Page>
PageFactory Factory(const char* name) {
  return {name, [](QWidget& parent, const kmr4150::Platform& platform) {
            return std::unique_ptr<kmr4150::ConfigPage>(std::make_unique<Page>(parent, platform));
          }};
}

struct Timings {
  double constructUs;  // what the page adds to start-up
  double buildUs;      // what its first show adds: its controls, lists and wiring
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

Timings MedianTimings(const PageFactory& factory, QWidget& host, const kmr4150::Platform& platform,
                      int runs) {
  std::vector<double> construct;
  std::vector<double> build;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    auto page = factory.make(host, platform);
    construct.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e3);
    timer.restart();
    page->Controls();
    build.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e3);
  }
  return {Median(construct), Median(build)};
}

}  // namespace

int main(int argc, char** argv) {
  kmr4150::UseOffscreenScreen(KMR_OFFSCREEN_ORDINARY_SCREEN);
  QApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

  kmr4150::RefusingPowerService power;
  kmr4150::SystemPlatform system(power);
  const kmr4150::Platform& platform = system.platform;
  QWidget host;
  host.setFont(kmr4150::DialogControls::DialogFont());

  const PageFactory factories[] = {
      {"empty page frame",
       [](QWidget& parent, const kmr4150::Platform&) {
         return std::make_unique<kmr4150::ConfigPage>(kBlankPage, parent);
       }},
      Factory<kmr4150::CDialogConfigTab1>("Config 1"),
      Factory<kmr4150::CDialogConfigTab2>("Config 2"),
      Factory<kmr4150::CDialogConfigTab3>("Config 3"),
      Factory<kmr4150::CDialogConfigTab4>("G-Sensor"),
      Factory<kmr4150::CDialogConfigTab5>("Tracker"),
      Factory<kmr4150::CDialogConfigTab6>("Battery"),
      Factory<kmr4150::CDialogConfigTab7>("PoE"),
      Factory<kmr4150::CDialogConfigTab8>("Event"),
  };
  std::printf("median of %d runs each (platform %s)\n", runs,
              qgetenv("QT_QPA_PLATFORM").constData());
  std::printf("  %-17s %14s %16s\n", "page", "construct (us)", "first build (us)");
  for (const PageFactory& factory : factories) {
    const Timings timings = MedianTimings(factory, host, platform, runs);
    std::printf("  %-17s %14.1f %16.1f\n", factory.name, timings.constructUs, timings.buildUs);
  }
  return 0;
}
