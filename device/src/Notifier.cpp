/*
 * Passes notifications from posting threads to one delivery thread through a bounded queue. The
 * queue, the flags and the callback pointers are guarded by mutex_. Three conditions steer the
 * waiting: wake_ tells the thread there is work, room_ tells senders a place came free, and idle_
 * tells WaitIdle that nothing is left.
 */
#include "Notifier.h"

#include <pthread.h>

namespace kmr4150::board {

Notifier::Notifier(std::size_t capacity) : capacity_(capacity), thread_([this] { Run(); }) {
  // Named so that debuggers and tests can tell the board's thread from others.
  pthread_setname_np(thread_.native_handle(), kThreadName);
}

Notifier::~Notifier() {
  {
    // The flag changes under the mutex, so a waiter cannot test it, miss the change and then sleep
    // through the notify below.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  idle_.notify_all();
  room_.notify_all();
  // A callback that ends the process runs this on the notifier thread itself.
  if (thread_.get_id() == std::this_thread::get_id()) {
    // A thread cannot join itself, and destroying a std::thread that is still joinable would
    // terminate the process.
    thread_.detach();
  } else {
    thread_.join();
  }
}

void Notifier::SetBatteryCallback(KMR4150_BatteryCallback callback) {
  std::lock_guard lock(mutex_);
  battery_ = callback;
}

void Notifier::SetSystemAlarmCallback(KMR4150_SystemAlarmCallback callback) {
  std::lock_guard lock(mutex_);
  systemAlarm_ = callback;
}

void Notifier::SetKeyCallback(KMR4150_KeyCallback callback) {
  std::lock_guard lock(mutex_);
  key_ = callback;
}

bool Notifier::PostBatteryAlarm(std::int32_t code) { return Post({Kind::kBattery, code}); }

bool Notifier::PostSystemAlarm(std::int32_t flags) { return Post({Kind::kSystemAlarm, flags}); }

bool Notifier::PostKey() { return Post({Kind::kKey, 0}); }

bool Notifier::Post(Event event) {
  {
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() != thread_.get_id()) {
      room_.wait_for(lock, kRoomWait, [this] { return stopping_ || queue_.size() < capacity_; });
    }
    // Tested again because the wait may have timed out or been skipped. The event being delivered
    // has already left the queue and takes up no room.
    if (stopping_ || queue_.size() >= capacity_) return false;
    queue_.push_back(event);
  }
  wake_.notify_one();
  return true;
}

bool Notifier::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, since the last event's callback may still be running. For the
  // same reason a call from inside a callback runs into its time-out unless the notifier stops.
  return idle_.wait_for(lock, timeout,
                        [this] { return stopping_ || (queue_.empty() && !delivering_); });
}

void Notifier::Clear() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
    battery_ = nullptr;
    systemAlarm_ = nullptr;
    key_ = nullptr;
  }
  idle_.notify_all();
  room_.notify_all();
}

void Notifier::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const Event event = queue_.front();
    queue_.pop_front();
    room_.notify_one();
    // Set under the same lock as the pop, so WaitIdle cannot see an empty queue before the
    // delivery is marked.
    delivering_ = true;
    Deliver(event, lock);
    delivering_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

// The callback runs without the lock held, so it may call back into the library.
void Notifier::Deliver(const Event& event, std::unique_lock<std::mutex>& lock) {
  switch (event.kind) {
    case Kind::kBattery:
      // The pointer is copied under the lock, so it may be replaced or cleared during the call.
      // Without a callback the event is dropped.
      if (auto callback = battery_) {
        lock.unlock();
        callback(event.value);
        lock.lock();
      }
      break;
    case Kind::kSystemAlarm:
      if (auto callback = systemAlarm_) {
        lock.unlock();
        callback(event.value);
        lock.lock();
      }
      break;
    case Kind::kKey:
      if (auto callback = key_) {
        lock.unlock();
        callback();
        lock.lock();
      }
      break;
  }
}

}  // namespace kmr4150::board
