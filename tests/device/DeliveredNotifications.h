// The board's notifications in the order its callbacks delivered them, as texts:
// "battery N", "alarm N" and "key".
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "KMR4150.h"
#include "KMR4150SimControl.h"

class DeliveredNotifications {
 public:
  // Registers the callbacks of the three kinds and forgets what was delivered before.
  static void Listen() {
    Clear();
    ASSERT_EQ(RegisterBatteryCallBackFunction(OnBattery), 1);
    ASSERT_EQ(RegisterSystemAlarmCallBackFunction(OnSystemAlarm), 1);
    ASSERT_EQ(RegisterKeyCallBackFunction(OnKey), 1);
  }

  static void Clear() {
    const std::lock_guard lock(mutex_);
    delivered_.clear();
  }

  // Everything fired so far, once the board's thread has delivered it (within 2 s).
  static std::vector<std::string> Delivered() {
    EXPECT_TRUE(kmr4150::sim::WaitForNotifications(std::chrono::seconds(2)));
    const std::lock_guard lock(mutex_);
    return delivered_;
  }

 private:
  static void Record(std::string what) {
    const std::lock_guard lock(mutex_);
    delivered_.push_back(std::move(what));
  }
  static void OnBattery(int32_t code) { Record("battery " + std::to_string(code)); }
  static void OnSystemAlarm(int32_t flags) { Record("alarm " + std::to_string(flags)); }
  static void OnKey() { Record("key"); }

  static inline std::mutex mutex_;
  static inline std::vector<std::string> delivered_;
};
