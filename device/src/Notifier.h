// Delivers the board's notifications (battery alarm, system alarm, sleep key)
// to the registered callbacks on a thread of its own, in the order they were
// raised, so that no callback ever runs inside a caller's device call.
//
// At most `capacity` wait for delivery: a sender that finds no room waits for it (a bounded
// time), so that senders faster than the callbacks slow down instead of filling memory.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "KMR4150.h"

namespace kmr4150::board {

class Notifier {
 public:
  static constexpr const char* kThreadName = "kmr4150-notify";

  static constexpr std::size_t kDefaultCapacity = 1024;
  // How long a sender waits for room before its notification is refused.
  static constexpr std::chrono::milliseconds kRoomWait{2'000};

  explicit Notifier(std::size_t capacity = kDefaultCapacity);
  // Stops the thread; notifications not yet delivered are dropped.
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  void SetBatteryCallback(KMR4150_BatteryCallback callback);
  void SetSystemAlarmCallback(KMR4150_SystemAlarmCallback callback);
  void SetKeyCallback(KMR4150_KeyCallback callback);

  // False when the notification was refused: no room came within kRoomWait (or at once on the
  // notifier's own thread, which would wait for itself), or the notifier is stopping.
  bool PostBatteryAlarm(std::int32_t code);
  bool PostSystemAlarm(std::int32_t flags);
  bool PostKey();

  // Until every posted notification has been delivered (or dropped); false on time-out.
  bool WaitIdle(std::chrono::milliseconds timeout);
  // Withdraws the callbacks and drops what is not yet delivered.
  void Clear();

 private:
  enum class Kind { kBattery, kSystemAlarm, kKey };
  struct Event {
    Kind kind;
    std::int32_t value;
  };

  bool Post(Event event);
  void Run();
  void Deliver(const Event& event, std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::condition_variable room_;
  const std::size_t capacity_;
  std::deque<Event> queue_;
  bool delivering_ = false;
  bool stopping_ = false;
  KMR4150_BatteryCallback battery_ = nullptr;
  KMR4150_SystemAlarmCallback systemAlarm_ = nullptr;
  KMR4150_KeyCallback key_ = nullptr;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace kmr4150::board
