#include "NotificationRelay.h"

#include <utility>

namespace kmr4150::notify {

void NotificationRelay::Attach(Wake wake, Clock clock) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
  clock_ = std::move(clock);
  pending_.clear();
  wakePending_ = false;
}

void NotificationRelay::Detach() {
  Wake wake;
  Clock clock;
  std::vector<Notification> dropped;
  {
    std::lock_guard lock(mutex_);
    wake.swap(wake_);
    clock.swap(clock_);
    dropped.swap(pending_);
    wakePending_ = false;
  }
  // What the receiver handed over dies here, outside the lock.
}

bool NotificationRelay::Post(NotificationKind kind, std::int32_t value) {
  std::lock_guard lock(mutex_);
  if (!wake_) return false;
  // Stamped under the lock, so stamps never go back in arrival order.
  pending_.push_back({kind, value, clock_ ? clock_() : LocalTime{}, nextSequence_++});
  if (!wakePending_) {
    wakePending_ = true;
    wake_();
  }
  return true;
}

std::vector<Notification> NotificationRelay::TakePending() {
  std::vector<Notification> taken;
  std::lock_guard lock(mutex_);
  taken.swap(pending_);
  wakePending_ = false;
  return taken;
}

}  // namespace kmr4150::notify
