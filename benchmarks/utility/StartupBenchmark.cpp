// Start-up cost of the utility beside a minimal Qt dialog, each measured in fresh processes
// run in turn: time from process start to the first staged-read call, resident memory once
// page 1 is filled, and resident memory once every tab has been shown and every page filled.
// Prints medians and their ratios; the goal is at most 1.3 on each.
//   utility_startup_benchmark [RUNS]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "KMR4150SimControl.h"
#include "MakeUtility.h"
#include "OffscreenScreen.h"
#include "StagedReadPage.h"
#include "TabControl.h"
#include "platform/LogindPowerService.h"
#include "platform/SystemPlatform.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long long Nanoseconds(Clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

bool Called(const char* function) {
  const auto journal = kmr4150::sim::Journal();
  return std::any_of(journal.begin(), journal.end(),
                     [function](const auto& entry) { return entry.function == function; });
}

bool EveryPageFilled(const kmr4150::CKMR4150_UtilityDlg& dialog) {
  for (int index = 0; index < dialog.PageCount(); ++index) {
    const auto* page = qobject_cast<const kmr4150::StagedReadPage*>(&dialog.Page(index));
    if (page != nullptr && !page->StagedReadFinished()) return false;
  }
  return true;
}

// Child: the utility's main dialog on the real event loop, as the program starts it. Once
// page 1 is filled, the user selects every other tab in turn, each painted before the next.
int RunUtility(int argc, char** argv) {
  QApplication application(argc, argv);
  kmr4150::LogindPowerService power;  // nothing presses the sleep key here
  kmr4150::SystemPlatform system(power);
  const kmr4150::Utility utility = kmr4150::MakeUtility(system.platform);
  kmr4150::CKMR4150_UtilityDlg& dialog = *utility;
  long long firstCall = 0;
  long pageOneKiB = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (firstCall == 0) {
      // The last step of page 1: the page is filled.
      if (!Called("GetWatchdogConfig")) return;
      const auto journal = kmr4150::sim::Journal();
      const auto first = std::find_if(journal.begin(), journal.end(), [](const auto& entry) {
        return entry.function == "GetMCUVersion";
      });
      firstCall = Nanoseconds(first->time);
      pageOneKiB = ResidentKiB();
      return;
    }
    QTabBar& tabs = dialog.Tabs().Bar();
    if (tabs.currentIndex() + 1 < tabs.count()) {
      tabs.setCurrentIndex(tabs.currentIndex() + 1);
      return;
    }
    if (!EveryPageFilled(dialog)) return;
    std::printf("%lld %ld %ld\n", firstCall, pageOneKiB, ResidentKiB());
    dialog.done(0);
  });
  poll.start(20);
  dialog.DoModal();
  return 0;
}

// Child: the smallest dialog with one label, its "first read" the first timer tick after showing.
int RunMinimal(int argc, char** argv) {
  QApplication application(argc, argv);
  QDialog dialog;
  QLabel label(QStringLiteral("minimal"), &dialog);
  long long firstTick = 0;
  QTimer::singleShot(0, [&] { firstTick = Nanoseconds(Clock::now()); });
  // Page 1 fills in about a second; measure memory at the same point.
  QTimer::singleShot(1000, [&] {
    std::printf("%lld %ld %ld\n", firstTick, ResidentKiB(), ResidentKiB());
    dialog.done(0);
  });
  dialog.exec();
  return 0;
}

struct Sample {
  double startMs;
  long residentKiB;         // page 1 filled
  long allTabsResidentKiB;  // every tab shown, every page filled
};

bool Measure(const char* self, const char* mode, Sample& sample) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  char* const args[] = {const_cast<char*>(self), const_cast<char*>("--child"),
                        const_cast<char*>(mode), nullptr};
  pid_t child = 0;
  const long long started = Nanoseconds(Clock::now());
  const int spawned = posix_spawn(&child, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return false;
  }
  char buffer[128] = {};
  const ssize_t length = read(pipeFds[0], buffer, sizeof buffer - 1);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  long long firstCall = 0;
  if (length <= 0 || std::sscanf(buffer, "%lld %ld %ld", &firstCall, &sample.residentKiB,
                                 &sample.allTabsResidentKiB) != 3) {
    return false;
  }
  sample.startMs = static_cast<double>(firstCall - started) / 1e6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <class T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Ratio of the medians of runs [from, to) of two series measured in turn.
double MedianRatio(const std::vector<double>& numerator, const std::vector<double>& denominator,
                   std::size_t from, std::size_t to) {
  const auto begin = static_cast<std::ptrdiff_t>(from);
  const auto end = static_cast<std::ptrdiff_t>(to);
  return Median(std::vector<double>(numerator.begin() + begin, numerator.begin() + end)) /
         Median(std::vector<double>(denominator.begin() + begin, denominator.begin() + end));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
    kmr4150::UseOffscreenScreen(KMR_OFFSCREEN_ORDINARY_SCREEN);
    return std::strcmp(argv[2], "utility") == 0 ? RunUtility(argc, argv) : RunMinimal(argc, argv);
  }
  // Fewer runs leave the ratios unsteady by more than a few hundredths.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
  std::vector<double> utilityStart, minimalStart;
  std::vector<long> utilityMemory, utilityAllTabsMemory, minimalMemory;
  for (int run = 0; run < runs; ++run) {
    Sample utility{}, minimal{};
    if (!Measure("/proc/self/exe", "utility", utility) ||
        !Measure("/proc/self/exe", "minimal", minimal)) {
      std::fprintf(stderr, "a measuring run failed\n");
      return 1;
    }
    utilityStart.push_back(utility.startMs);
    minimalStart.push_back(minimal.startMs);
    utilityMemory.push_back(utility.residentKiB);
    utilityAllTabsMemory.push_back(utility.allTabsResidentKiB);
    minimalMemory.push_back(minimal.residentKiB);
  }
  const double startRatio = MedianRatio(utilityStart, minimalStart, 0, utilityStart.size());
  const auto minimalKiB = static_cast<double>(Median(minimalMemory));
  const double memoryRatio = static_cast<double>(Median(utilityMemory)) / minimalKiB;
  const double allTabsMemoryRatio = static_cast<double>(Median(utilityAllTabsMemory)) / minimalKiB;
  std::printf("median of %d runs each (platform %s)\n", runs,
              qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                  ? "offscreen"
                  : qgetenv("QT_QPA_PLATFORM").constData());
  std::printf(
      "start to first staged read: utility %.1f ms, minimal dialog %.1f ms, ratio %.2f (goal <= "
      "1.30)\n",
      Median(utilityStart), Median(minimalStart), startRatio);
  if (runs >= 2) {
    // How steady the start ratio is here: the two halves of the runs apart by more than a
    // few hundredths call for more runs or a quieter machine.
    const std::size_t half = utilityStart.size() / 2;
    std::printf("  start ratio in the first and the second half of the runs: %.2f, %.2f\n",
                MedianRatio(utilityStart, minimalStart, 0, half),
                MedianRatio(utilityStart, minimalStart, half, utilityStart.size()));
  }
  std::printf(
      "resident memory, page 1 filled: utility %ld KiB, minimal dialog %ld KiB, ratio %.2f (goal "
      "<= 1.30)\n",
      Median(utilityMemory), Median(minimalMemory), memoryRatio);
  std::printf(
      "resident memory, all tabs shown and filled: utility %ld KiB, minimal dialog %ld KiB, "
      "ratio %.2f (goal <= 1.30)\n",
      Median(utilityAllTabsMemory), Median(minimalMemory), allTabsMemoryRatio);
  return 0;
}
