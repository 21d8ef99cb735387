#include "mcu_sim/StopSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace kmr4150::mcusim {

StopSignal::StopSignal() : eventFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (eventFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

StopSignal::~StopSignal() { close(eventFd_); }

void StopSignal::Raise() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t ignored = write(eventFd_, &one, sizeof one);
}

bool StopSignal::Raised() const {
  pollfd probe{eventFd_, POLLIN, 0};
  return poll(&probe, 1, 0) > 0;
}

StopSignal::Wait StopSignal::WaitFor(int fd, short events, Clock::time_point deadline) const {
  pollfd fds[2] = {{eventFd_, POLLIN, 0}, {fd, events, 0}};
  const nfds_t count = fd >= 0 ? 2 : 1;
  for (;;) {
    const auto left = deadline - Clock::now();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(nanos > 0 ? nanos / 1'000'000'000 : 0),
                           static_cast<long>(nanos > 0 ? nanos % 1'000'000'000 : 0)};
    const int ready =
        ppoll(fds, count, deadline == Clock::time_point::max() ? nullptr : &timeout, nullptr);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw std::system_error(errno, std::generic_category(), "ppoll");
    if (fds[0].revents != 0) return Wait::kStopped;
    if (ready > 0) return Wait::kReady;
    return Wait::kTimedOut;
  }
}

bool StopSignal::SleepUntil(Clock::time_point deadline) const {
  return WaitFor(-1, 0, deadline) != Wait::kStopped;
}

}  // namespace kmr4150::mcusim
