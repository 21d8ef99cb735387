#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "Clock.h"
#include "ManualResetEvent.h"

namespace kmr4150::mcu::test {

// Update library clock for end-to-end tests: the fixed pauses pass at once, and an answer
// that does not come is given up after a short real wait instead of the full time-out, so
// tests neither sleep for seconds nor lose real answers.
class ShortWaitClock final : public mcu::Clock {
 public:
  static constexpr std::uint32_t kLongestRealWaitMs = 500;

  std::uint32_t NowMs() override {
    const auto real = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
               std::chrono::duration_cast<std::chrono::milliseconds>(real).count()) +
           skippedMs_.load();
  }

  void Sleep(std::uint32_t ms) override {
    skippedMs_ += ms;
    std::this_thread::yield();
  }

  bool WaitFor(mcu::ManualResetEvent& event, std::uint32_t timeoutMs) override {
    return event.WaitFor(
        std::chrono::milliseconds(timeoutMs < kLongestRealWaitMs ? timeoutMs : kLongestRealWaitMs));
  }

  std::uint32_t SkippedMs() const { return skippedMs_.load(); }

 private:
  std::atomic<std::uint32_t> skippedMs_{0};
};

}  // namespace kmr4150::mcu::test
