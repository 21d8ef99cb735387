#pragma once

// Where the receive thread leaves the answer to one command for the sender that waits for it.
// The status (for an action: its result byte) and the data are written before the event is
// set, so a sender that wakes from its wait always sees the finished answer.

#include <cstdint>
#include <mutex>

#include "CommandResult.h"
#include "ManualResetEvent.h"

namespace kmr4150::mcu {

struct NoAnswerData {};

template <typename Data>
class AnswerSlot {
 public:
  // Before a send: forget the last status and unset the event. An answer that still
  // arrives for an earlier, timed-out send is then taken as this send's answer.
  void Clear() {
    {
      const std::lock_guard lock(mutex_);
      status_ = 0;
    }
    event_.Reset();
  }

  // Stores an acceptable answer: `fill` writes the data, then the status is set.
  template <typename Fill>
  void Store(std::int32_t status, Fill&& fill) {
    const std::lock_guard lock(mutex_);
    fill(data_);
    status_ = status;
  }

  // Forgets the stored answer and unsets the event when `stale(data)` holds for it: an answer
  // to an earlier request that came too late, which the sender goes on waiting past. True
  // when it did; an answer stored since the wake-up is kept.
  template <typename Stale>
  bool DropIf(Stale&& stale) {
    const std::lock_guard lock(mutex_);
    if (!CommandSucceeded(status_) || !stale(data_)) {
      return false;
    }
    status_ = 0;
    event_.Reset();
    return true;
  }

  // Wakes the sender, whether or not an acceptable answer was stored.
  void Signal() { event_.Set(); }

  ManualResetEvent& Event() { return event_; }

  std::int32_t Status() const {
    const std::lock_guard lock(mutex_);
    return status_;
  }

  Data Snapshot() const {
    const std::lock_guard lock(mutex_);
    return data_;
  }

 private:
  mutable std::mutex mutex_;
  std::int32_t status_ = 0;
  Data data_{};
  ManualResetEvent event_{true};
};

}  // namespace kmr4150::mcu
