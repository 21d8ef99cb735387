#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kmr4150::mcu {

// An event that stays set until reset: a wait that begins after Set() ends at once.
class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initiallySet) : set_(initiallySet) {}

  void Set();
  void Reset();
  // True when the event is set or becomes set within `timeout`.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_;
};

}  // namespace kmr4150::mcu
