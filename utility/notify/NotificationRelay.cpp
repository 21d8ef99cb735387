/*
 * Collects posted notifications in one batch under mutex_ until the receiver takes it. Post calls
 * wake_ for the first entry and then stays quiet until TakePending, so a burst costs one wake-up.
 * Attach and Detach both discard what is pending.
 */
#include "NotificationRelay.h"

#include <algorithm>
#include <utility>

namespace kmr4150::notify {

NotificationRelay::NotificationRelay(std::size_t capacity) : capacity_(capacity) {}

void NotificationRelay::Attach(Wake wake, Clock clock) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
  clock_ = std::move(clock);
  pending_ = {};
  wakePending_ = false;
}

void NotificationRelay::Detach() {
  Wake wake;
  Clock clock;
  PendingNotifications dropped;
  {
    std::lock_guard lock(mutex_);
    wake.swap(wake_);
    clock.swap(clock_);
    std::swap(dropped, pending_);
    wakePending_ = false;
  }
  // What the receiver handed over dies here, outside the lock.
}

bool NotificationRelay::Post(NotificationKind kind, std::int32_t value) {
  std::lock_guard lock(mutex_);
  if (!wake_) return false;
  // Stamped under the lock, so stamps never go back in arrival order.
  const LocalTime stamp = clock_ ? clock_() : LocalTime{};
  const std::uint64_t sequence = nextSequence_++;
  auto& pending = pending_.notifications;
  // Repeats merge only once the batch is full. With capacity 2 holding A and B, another A is
  // counted on the first and keeps its place, while a C pushes A out and adds 1 plus A's merged
  // repeats to dropped.
  const auto same =
      pending.size() < capacity_
          ? pending.rend()
          : std::find_if(pending.rbegin(), pending.rend(),
                         [&](const Notification& n) { return n.kind == kind && n.value == value; });
  if (same != pending.rend()) {
    ++same->merged;
    same->lastStamp = stamp;
    same->lastSequence = sequence;
  } else {
    // The empty check lets a capacity of 0 hold one entry instead of reading the front of an empty
    // batch.
    if (pending.size() >= capacity_ && !pending.empty()) {
      pending_.dropped += 1 + pending.front().merged;
      pending.erase(pending.begin());
    }
    pending.push_back({kind, value, stamp, sequence, 0, stamp, sequence});
  }
  if (!wakePending_) {
    wakePending_ = true;
    // Called with the lock held, so Detach on another thread cannot return while a wake is
    // running.
    wake_();
  }
  return true;
}

PendingNotifications NotificationRelay::TakePending() {
  PendingNotifications taken;
  std::lock_guard lock(mutex_);
  std::swap(taken, pending_);
  wakePending_ = false;
  return taken;
}

}  // namespace kmr4150::notify
