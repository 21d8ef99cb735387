#include "Clock.h"

#include <chrono>
#include <thread>

#include "ManualResetEvent.h"

namespace kmr4150::mcu {

namespace {

class SteadyClockImpl final : public Clock {
 public:
  std::uint32_t NowMs() override {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
  }

  void Sleep(std::uint32_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  bool SleepUnless(ManualResetEvent& stop, std::uint32_t ms) override {
    return stop.WaitFor(std::chrono::milliseconds(ms));
  }

  bool WaitFor(ManualResetEvent& event, std::uint32_t timeoutMs) override {
    return event.WaitFor(std::chrono::milliseconds(timeoutMs));
  }
};

}  // namespace

bool Clock::SleepUnless(ManualResetEvent& stop, std::uint32_t ms) {
  if (stop.WaitFor(std::chrono::milliseconds(0))) {
    return true;
  }
  Sleep(ms);
  return stop.WaitFor(std::chrono::milliseconds(0));
}

Clock& SteadyClock() {
  static SteadyClockImpl clock;
  return clock;
}

}  // namespace kmr4150::mcu
