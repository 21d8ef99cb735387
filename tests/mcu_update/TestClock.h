#pragma once

// A clock for tests: sleeps pass at once (and are recorded), and answer waits are recorded
// and may be cut short so that a time-out costs tens of milliseconds instead of seconds.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Clock.h"
#include "ManualResetEvent.h"

namespace kmr4150::mcu::test {

class TestClock final : public Clock {
 public:
  TestClock() { OverrideClock(this); }
  ~TestClock() override { OverrideClock(nullptr); }
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  // Longest real wait for an answer, whatever time-out was asked for.
  void LimitAnswerWaits(std::chrono::milliseconds limit) { answerWaitLimit_ = limit; }

  std::uint32_t NowMs() override { return now_.load(); }

  void Sleep(std::uint32_t ms) override {
    now_ += ms;
    const std::lock_guard lock(mutex_);
    sleeps_.push_back(ms);
  }

  bool WaitFor(ManualResetEvent& event, std::uint32_t timeoutMs) override {
    {
      const std::lock_guard lock(mutex_);
      answerWaits_.push_back(timeoutMs);
    }
    return event.WaitFor(std::min(std::chrono::milliseconds(timeoutMs), answerWaitLimit_.load()));
  }

  // Sleeps longer than 1 ms (the start handshake polls in 1 ms steps).
  std::vector<std::uint32_t> LongSleeps() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> result;
    for (const std::uint32_t ms : sleeps_) {
      if (ms > 1) {
        result.push_back(ms);
      }
    }
    return result;
  }

  std::vector<std::uint32_t> AnswerWaits() const {
    const std::lock_guard lock(mutex_);
    return answerWaits_;
  }

 private:
  std::atomic<std::uint32_t> now_{0};
  std::atomic<std::chrono::milliseconds> answerWaitLimit_{std::chrono::milliseconds(5000)};
  mutable std::mutex mutex_;
  std::vector<std::uint32_t> sleeps_;
  std::vector<std::uint32_t> answerWaits_;
};

}  // namespace kmr4150::mcu::test
