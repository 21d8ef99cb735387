#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "LocalTime.h"

namespace kmr4150::notify {

enum class NotificationKind { kBatteryAlarm, kSystemAlarm, kSleepKey };

struct Notification {
  NotificationKind kind;
  std::int32_t value;      // alarm code or flags as the device library passed them; 0 for the key
  LocalTime stamp;         // taken when the notification arrived
  std::uint64_t sequence;  // arrival order over the relay's whole life
  // Under a storm: identical notifications that arrived while this one was pending, merged
  // into it, and the stamp and sequence of the last of them (this one's own when none).
  std::uint64_t merged = 0;
  LocalTime lastStamp{};
  std::uint64_t lastSequence = 0;
};

// What the receiver takes in one go.
struct PendingNotifications {
  std::vector<Notification> notifications;  // in order of first arrival
  // Under a storm of more different notifications than the relay holds: the oldest ones, let
  // go to make room for newer ones that matched nothing pending (merged ones included).
  std::uint64_t dropped = 0;
};

// Carries the device library's notifications from the library's own thread to one receiver
// on another thread, without ever blocking the sender on the receiver. A sender stamps and
// queues a notification and, if the receiver had nothing pending, wakes it; the receiver
// takes everything pending in one go, in arrival order.
//
// What is pending is bounded, so that a sender faster than its receiver (a storm) costs no
// memory beyond the bound: once `capacity` notifications are pending, one identical to a
// pending one (same kind and value) is merged into it, and one that matches none takes the
// place of the oldest, which is counted as dropped; the newest always gets through. Below the
// bound, every notification is passed on as it came.
//
// The relay outlives its receivers: a receiver attaches when it is ready and detaches before
// it goes, and once Detach has returned nothing of the receiver's runs any more. That is
// what lets a late notification arrive during shutdown without touching anything freed.
class NotificationRelay {
 public:
  static constexpr std::size_t kDefaultCapacity = 1024;

  // Called on the sender's thread, with the relay locked: it must only hand a wake-up on
  // (post it), never block and never call back into the relay.
  using Wake = std::function<void()>;
  // Called on the sender's thread, with the relay locked, for each notification's stamp.
  using Clock = std::function<LocalTime()>;

  explicit NotificationRelay(std::size_t capacity = kDefaultCapacity);

  // Opens the relay to a receiver, replacing any earlier one; nothing is pending then.
  void Attach(Wake wake, Clock clock);
  // Closes the relay: pending notifications are dropped, and from the moment this returns
  // no wake or clock call is running or will run. Safe from any thread, and idempotent.
  void Detach();

  // From any thread. Stamps and queues (or merges) the notification and wakes the receiver if
  // this is the first one since it last took them. Dropped, returning false, while none is
  // attached.
  bool Post(NotificationKind kind, std::int32_t value);

  // For the receiver: everything posted since its last call. The next Post wakes it again.
  PendingNotifications TakePending();

 private:
  const std::size_t capacity_;
  std::mutex mutex_;
  Wake wake_;
  Clock clock_;
  PendingNotifications pending_;
  bool wakePending_ = false;
  std::uint64_t nextSequence_ = 0;
};

}  // namespace kmr4150::notify
