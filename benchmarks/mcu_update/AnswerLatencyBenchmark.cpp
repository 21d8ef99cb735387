// Time from an answer's end marker entering the line to the waiting sender's return, over
// many short mode queries against the unpaced simulated MCU, with the receive thread at a
// real-time priority and at the normal one, on a quiet machine and with every core kept busy
// by other processes. Both ends read one steady clock. The real-time figures need root or
// CAP_SYS_NICE; without them the thread stays at the normal priority and says so.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "AnswerSlots.h"
#include "Clock.h"
#include "CommandSenders.h"
#include "SerialLink.h"
#include "mcu_sim/SimulatedMcu.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kQueries = 5000;
constexpr double kGoalQuietP99Ms = 0.25;
constexpr double kGoalLoadedP99Ms = 1.0;

struct Figures {
  double median, p90, p99, max;
};

// Busy processes, one per core, until destroyed.
class MachineLoad {
 public:
  MachineLoad() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < cores; ++i) {
      const pid_t child = fork();
      if (child == 0) {
        for (;;) {
          __asm__ volatile("" ::: "memory");  // a busy core, not optimised away
        }
      }
      if (child > 0) children_.push_back(child);
    }
  }
  ~MachineLoad() {
    for (const pid_t child : children_) kill(child, SIGKILL);
    for (const pid_t child : children_) waitpid(child, nullptr, 0);
  }
  MachineLoad(const MachineLoad&) = delete;
  MachineLoad& operator=(const MachineLoad&) = delete;

 private:
  std::vector<pid_t> children_;
};

bool Measure(bool realTime, Figures& figures) {
  using namespace kmr4150;
  std::mutex mutex;
  std::vector<Clock::time_point> endMarkers;
  endMarkers.reserve(kQueries);
  mcusim::SimulatedMcuOptions options;
  options.onAnswerWritten = [&](mcusim::McuCommand, Clock::time_point endMarkerAt) {
    const std::lock_guard lock(mutex);
    endMarkers.push_back(endMarkerAt);
  };
  mcusim::SimulatedMcu mcu(options);
  mcu.Start();
  mcu::AnswerSlots slots;
  mcu::SerialLink link(
      {.clock = &mcu::SteadyClock(),
       .devicePath = [&] { return mcu.DevicePath(); },
       .onFrame = [&](std::span<const std::uint8_t> raw) { return slots.ReceiveFrame(raw); },
       .onLinkLost = [&] { slots.WakeAll(); },
       .realTimeReceive = realTime});
  mcu::CommandSenders commands(link, slots, mcu::SteadyClock());
  if (link.Connect() != 1) {
    std::fprintf(stderr, "cannot connect to %s\n", mcu.DevicePath().c_str());
    return false;
  }
  std::vector<double> latenciesMs;
  latenciesMs.reserve(kQueries);
  for (int i = 0; i < kQueries; ++i) {
    std::int32_t mode = -1;
    const int result = commands.CmdQueryMode(&mode);
    const Clock::time_point returned = Clock::now();
    if (result != 1 || !mcu.WaitForAnswers(static_cast<unsigned>(i + 1), std::chrono::seconds(2))) {
      std::fprintf(stderr, "query %d failed with %d\n", i, result);
      return false;
    }
    const std::lock_guard lock(mutex);
    latenciesMs.push_back(std::chrono::duration<double, std::milli>(
                              returned - endMarkers[static_cast<std::size_t>(i)])
                              .count());
  }
  link.Disconnect();
  std::sort(latenciesMs.begin(), latenciesMs.end());
  const auto at = [&](double fraction) {
    return latenciesMs[static_cast<std::size_t>(fraction *
                                                static_cast<double>(latenciesMs.size() - 1))];
  };
  figures = {at(0.5), at(0.9), at(0.99), latenciesMs.back()};
  return true;
}

bool RealTimeAllowed() {
  bool allowed = false;
  std::thread probe([&] {
    sched_param param{};
    param.sched_priority = 1;
    allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
  });
  probe.join();
  return allowed;
}

}  // namespace

int main() {
  const bool realTimeAllowed = RealTimeAllowed();
  std::printf("%d mode queries per run, end marker written -> sender returned (ms)\n", kQueries);
  std::printf("real-time priority %s for this process\n",
              realTimeAllowed ? "allowed" : "NOT allowed (run as root for those figures)");
  for (const bool loaded : {false, true}) {
    for (const bool realTime : {true, false}) {
      Figures figures{};
      {
        std::optional<MachineLoad> load;
        if (loaded) load.emplace();
        if (!Measure(realTime, figures)) return 1;
      }
      const double goal = loaded ? kGoalLoadedP99Ms : kGoalQuietP99Ms;
      std::printf(
          "%-6s machine, %s receive thread: median %.3f, 90th %.3f, 99th %.3f, max %.3f"
          " (goal 99th <= %.2f) %s\n",
          loaded ? "loaded" : "quiet",
          realTime ? (realTimeAllowed ? "real-time" : "normal (RT refused)") : "normal",
          figures.median, figures.p90, figures.p99, figures.max, goal,
          figures.p99 <= goal ? "met" : "NOT met");
    }
  }
  return 0;
}
