/*
 * Keeps two process-wide replacements, a device path under a mutex and a clock in an atomic
 * pointer, and looks each up at the moment of use. A reference from OverridableClock stays good
 * across replacements because it names the forwarder.
 */
#include "LibraryOverrides.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "Clock.h"

namespace kmr4150::mcu {

namespace {

std::mutex pathMutex;
std::string overridePath;
std::atomic<Clock*> activeClock{nullptr};

Clock& ActiveClock() {
  // Loaded once, so a null stored after the test cannot reach the dereference.
  Clock* const clock = activeClock.load();
  return clock != nullptr ? *clock : SteadyClock();
}

class ForwardingClock final : public Clock {
 public:
  std::uint32_t NowMs() override { return ActiveClock().NowMs(); }
  void Sleep(std::uint32_t ms) override { ActiveClock().Sleep(ms); }
  bool WaitFor(ManualResetEvent& event, std::uint32_t timeoutMs) override {
    // A wait stays on the clock it began with, even when another is installed meanwhile.
    return ActiveClock().WaitFor(event, timeoutMs);
  }
};

}  // namespace

void OverrideSerialDevicePath(const std::string& path) {
  if (path.empty()) {
    throw std::invalid_argument("empty serial device path");
  }
  const std::lock_guard lock(pathMutex);
  overridePath = path;
}

std::string SerialDevicePath() {
  const std::lock_guard lock(pathMutex);
  return overridePath.empty() ? std::string(KMR_MCU_SERIAL_DEVICE) : overridePath;
}

void OverrideClock(Clock* clock) { activeClock.store(clock); }

Clock& OverridableClock() {
  static ForwardingClock clock;
  return clock;
}

}  // namespace kmr4150::mcu
