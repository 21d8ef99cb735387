#pragma once

#include <chrono>

namespace kmr::mcusim {

// Lets one thread wait on a file descriptor or a deadline while another can cut the
// wait short at any moment, so that a serving loop always stops promptly.
class StopSignal {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Wait { Ready, TimedOut, Stopped };

  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void raise();
  bool raised() const;

  // Waits until fd reports one of events (poll flags), the deadline passes, or raise().
  Wait waitFor(int fd, short events, Clock::time_point deadline) const;
  // Sleeps until the deadline; false when raise() ended the sleep early.
  bool sleepUntil(Clock::time_point deadline) const;

 private:
  int eventFd_ = -1;
};

}  // namespace kmr::mcusim
