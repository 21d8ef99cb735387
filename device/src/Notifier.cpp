#include "Notifier.h"

#include <pthread.h>

namespace kmr4150::board {

Notifier::Notifier() : thread_([this] { run(); }) {
  // Named so that debuggers and tests can tell the board's thread from others.
  pthread_setname_np(thread_.native_handle(), kThreadName);
}

Notifier::~Notifier() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  idle_.notify_all();
  // A callback that ends the process runs this on the notifier thread itself.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void Notifier::setBatteryCallback(KMR4150_BatteryCallback callback) {
  std::lock_guard lock(mutex_);
  battery_ = callback;
}

void Notifier::setSystemAlarmCallback(KMR4150_SystemAlarmCallback callback) {
  std::lock_guard lock(mutex_);
  systemAlarm_ = callback;
}

void Notifier::setKeyCallback(KMR4150_KeyCallback callback) {
  std::lock_guard lock(mutex_);
  key_ = callback;
}

void Notifier::postBatteryAlarm(std::int32_t code) { post({Kind::Battery, code}); }

void Notifier::postSystemAlarm(std::int32_t flags) { post({Kind::SystemAlarm, flags}); }

void Notifier::postKey() { post({Kind::Key, 0}); }

void Notifier::post(Event event) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(event);
  }
  wake_.notify_one();
}

bool Notifier::waitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout,
                        [this] { return stopping_ || (queue_.empty() && !delivering_); });
}

void Notifier::clear() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
    battery_ = nullptr;
    systemAlarm_ = nullptr;
    key_ = nullptr;
  }
  idle_.notify_all();
}

void Notifier::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const Event event = queue_.front();
    queue_.pop_front();
    delivering_ = true;
    deliver(event, lock);
    delivering_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

// The callback runs without the lock held, so it may call back into the library.
void Notifier::deliver(const Event& event, std::unique_lock<std::mutex>& lock) {
  switch (event.kind) {
    case Kind::Battery:
      if (auto callback = battery_) {
        lock.unlock();
        callback(event.value);
        lock.lock();
      }
      break;
    case Kind::SystemAlarm:
      if (auto callback = systemAlarm_) {
        lock.unlock();
        callback(event.value);
        lock.lock();
      }
      break;
    case Kind::Key:
      if (auto callback = key_) {
        lock.unlock();
        callback();
        lock.lock();
      }
      break;
  }
}

}  // namespace kmr4150::board
