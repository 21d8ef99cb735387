#pragma once

#include <chrono>

namespace kmr4150::mcusim {

// Lets one thread wait on a file descriptor or a deadline while another can cut the
// wait short at any moment, so that a serving loop always stops promptly.
class StopSignal {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Wait { kReady, kTimedOut, kStopped };

  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void Raise();
  bool Raised() const;

  // Waits until fd reports one of events (poll flags), the deadline passes, or raise().
  Wait WaitFor(int fd, short events, Clock::time_point deadline) const;
  // Sleeps until the deadline; false when raise() ended the sleep early.
  bool SleepUntil(Clock::time_point deadline) const;

 private:
  int eventFd_ = -1;
};

}  // namespace kmr4150::mcusim
