// Wake-ups per second of the update library's receive thread while the link is open and
// nothing arrives: its context switches over a stretch of idle time.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "UpdateLibrary.h"
#include "mcu_sim/SimulatedMcu.h"

namespace {

constexpr double kGoalPerSecond = 5.0;
constexpr auto kIdleTime = std::chrono::seconds(5);

// The kernel keeps one directory per live thread here, named by its id, so two of these sets taken
// at different times differ by the threads started or ended in between.
std::set<std::string> ThreadIds() {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(entry.path().filename().string());
  }
  return ids;
}

// Voluntary and involuntary context switches of one thread of this process.
long ContextSwitches(const std::string& threadId) {
  std::ifstream status("/proc/self/task/" + threadId + "/status");
  long total = 0;
  for (std::string line; std::getline(status, line);) {
    // The names are matched from the line's start, so the nonvoluntary line, which contains the
    // other name, is counted once.
    if (line.starts_with("voluntary_ctxt_switches:") ||
        line.starts_with("nonvoluntary_ctxt_switches:")) {
      total += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

}  // namespace

int main() {
  kmr4150::mcusim::SimulatedMcu mcu;
  mcu.Start();

  // Taken after the simulator's start and before Connect, so that threads the simulator already
  // runs are not mistaken for the receive thread.
  const std::set<std::string> before = ThreadIds();
  kmr4150::mcu::UpdateLibrary library({.devicePath = mcu.DevicePath()});
  if (library.Connect() != 1) {
    std::fprintf(stderr, "cannot connect to %s\n", mcu.DevicePath().c_str());
    return 1;
  }
  std::string receiveThread;
  for (const std::string& id : ThreadIds()) {
    if (!before.contains(id)) receiveThread = id;
  }
  if (receiveThread.empty()) {
    std::fprintf(stderr, "no receive thread found\n");
    return 1;
  }

  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // past the start-up
  // The kernel's counters run from the thread's birth, so only the difference of two readings
  // belongs to the idle stretch.
  const long first = ContextSwitches(receiveThread);
  std::this_thread::sleep_for(kIdleTime);
  const long last = ContextSwitches(receiveThread);
  // Only after the second reading: closing the link would add switches of its own, and a thread
  // that has ended has no status file left to read.
  library.Disconnect();

  const double seconds = std::chrono::duration<double>(kIdleTime).count();
  // For example, 10 switches in 5 s give 2.00 per second; the goal allows 25 in that time.
  const double perSecond = static_cast<double>(last - first) / seconds;
  std::printf("receive thread %s: %ld context switches in %.0f s of idle link\n",
              receiveThread.c_str(), last - first, seconds);
  std::printf("wake-ups per second: %.2f (goal: at most %.0f) %s\n", perSecond, kGoalPerSecond,
              perSecond <= kGoalPerSecond ? "met" : "NOT met");
  return 0;
}
