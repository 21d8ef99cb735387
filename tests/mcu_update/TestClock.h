#pragma once

// The one clock of the update tests: sleeps pass at once (and are recorded), answer waits are
// recorded and last at most `longestWait` of real time, so that the fixed pauses cost nothing
// and an answer that never comes costs little. A test that expects a call to go unanswered
// shortens the waits for that call alone, so that the calls around it keep their full wait
// however busy the machine is.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "Clock.h"
#include "ManualResetEvent.h"

namespace kmr4150::mcu::test {

class TestClock final : public Clock {
 public:
  explicit TestClock(std::chrono::milliseconds longestWait = std::chrono::seconds(5))
      : longestWait_(longestWait) {}
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  // While it lives, answer waits give up `limit` after `ready` holds (at once, when there is
  // no `ready`): a wrong answer that would wake the wait by mistake is given the time to come.
  class ShortWaits {
   public:
    ~ShortWaits() {
      const std::lock_guard lock(clock_.mutex_);
      clock_.shortLimit_.reset();
      clock_.shortReady_ = nullptr;
    }
    ShortWaits(const ShortWaits&) = delete;
    ShortWaits& operator=(const ShortWaits&) = delete;

   private:
    friend class TestClock;
    explicit ShortWaits(TestClock& clock) : clock_(clock) {}
    TestClock& clock_;
  };
  [[nodiscard]] ShortWaits ShortenAnswerWaits(std::chrono::milliseconds limit,
                                              std::function<bool()> ready = nullptr) {
    const std::lock_guard lock(mutex_);
    shortLimit_ = limit;
    shortReady_ = std::move(ready);
    return ShortWaits(*this);
  }

  // Called at the start of every answer wait with its time-out, on the waiting thread.
  void OnAnswerWait(std::function<void(std::uint32_t timeoutMs)> hook) {
    const std::lock_guard lock(mutex_);
    onAnswerWait_ = std::move(hook);
  }

  std::uint32_t NowMs() override { return now_.load(); }

  void Sleep(std::uint32_t ms) override {
    now_ += ms;
    const std::lock_guard lock(mutex_);
    sleeps_.push_back(ms);
  }

  bool WaitFor(ManualResetEvent& event, std::uint32_t timeoutMs) override {
    std::optional<std::chrono::milliseconds> shortLimit;
    std::function<bool()> ready;
    std::function<void(std::uint32_t)> hook;
    {
      const std::lock_guard lock(mutex_);
      answerWaits_.push_back(timeoutMs);
      shortLimit = shortLimit_;
      ready = shortReady_;
      hook = onAnswerWait_;
    }
    if (hook) {
      hook(timeoutMs);
    }
    const auto full = std::min(std::chrono::milliseconds(timeoutMs), longestWait_);
    if (!shortLimit) {
      return event.WaitFor(full);
    }
    const auto deadline = std::chrono::steady_clock::now() + full;
    while (ready && !ready()) {
      if (event.WaitFor(std::chrono::milliseconds(2))) {
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
    }
    return event.WaitFor(*shortLimit);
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
  const std::chrono::milliseconds longestWait_;
  std::atomic<std::uint32_t> now_{0};
  mutable std::mutex mutex_;
  std::optional<std::chrono::milliseconds> shortLimit_;
  std::function<bool()> shortReady_;
  std::function<void(std::uint32_t)> onAnswerWait_;
  std::vector<std::uint32_t> sleeps_;
  std::vector<std::uint32_t> answerWaits_;
};

}  // namespace kmr4150::mcu::test
