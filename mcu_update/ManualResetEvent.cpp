/*
 * A flag under a mutex, with a condition variable announcing its setting.
 */
#include "ManualResetEvent.h"

namespace kmr4150::mcu {

void ManualResetEvent::Set() {
  {
    const std::lock_guard lock(mutex_);
    set_ = true;
  }
  changed_.notify_all();
}

void ManualResetEvent::Reset() {
  const std::lock_guard lock(mutex_);
  set_ = false;
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate absorbs spurious wake-ups and sees a flag set earlier.
  return changed_.wait_for(lock, timeout, [this] { return set_; });
}

}  // namespace kmr4150::mcu
