// Time from an answer's end marker entering the line to the waiting sender's return, over
// many short mode queries against the unpaced simulated MCU. Both ends read one steady clock.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "LibraryOverrides.h"
#include "UpdateLibrary.h"
#include "mcu_sim/SimulatedMcu.h"

namespace {

constexpr int kQueries = 5000;
constexpr double kGoalP99Ms = 1.0;

}  // namespace

int main() {
  using namespace kmr4150::mcusim;
  using Clock = std::chrono::steady_clock;

  std::mutex mutex;
  std::vector<Clock::time_point> endMarkers;
  endMarkers.reserve(kQueries);
  SimulatedMcuOptions options;
  options.onAnswerWritten = [&](McuCommand, Clock::time_point endMarkerAt) {
    const std::lock_guard lock(mutex);
    endMarkers.push_back(endMarkerAt);
  };
  SimulatedMcu mcu(options);
  mcu.start();
  kmr4150::mcu::OverrideSerialDevicePath(mcu.DevicePath());
  kmr4150::mcu::UpdateLibrary& library = kmr4150::mcu::TheUpdateLibrary();
  if (library.Connect() != 1) {
    std::fprintf(stderr, "cannot connect to %s\n", mcu.DevicePath().c_str());
    return 1;
  }

  std::vector<double> latenciesMs;
  latenciesMs.reserve(kQueries);
  for (int i = 0; i < kQueries; ++i) {
    std::int32_t mode = -1;
    const int result = library.Commands().CmdQueryMode(&mode);
    const Clock::time_point returned = Clock::now();
    if (result != 1 || !mcu.WaitForAnswers(static_cast<unsigned>(i + 1), std::chrono::seconds(2))) {
      std::fprintf(stderr, "query %d failed with %d\n", i, result);
      return 1;
    }
    const std::lock_guard lock(mutex);
    latenciesMs.push_back(std::chrono::duration<double, std::milli>(
                              returned - endMarkers[static_cast<std::size_t>(i)])
                              .count());
  }
  library.Disconnect();

  std::sort(latenciesMs.begin(), latenciesMs.end());
  const auto at = [&](double fraction) {
    return latenciesMs[static_cast<std::size_t>(fraction *
                                                static_cast<double>(latenciesMs.size() - 1))];
  };
  std::printf("%d mode queries, end marker written -> sender returned\n", kQueries);
  std::printf("median %.3f ms, 90th %.3f ms, 99th %.3f ms, max %.3f ms\n", at(0.5), at(0.9),
              at(0.99), latenciesMs.back());
  std::printf("99th percentile: %.3f ms (goal: at most %.1f ms) %s\n", at(0.99), kGoalP99Ms,
              at(0.99) <= kGoalP99Ms ? "met" : "NOT met");
  return 0;
}
