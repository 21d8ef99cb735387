#pragma once

#include <QDateTime>
#include <mutex>

#include "platform/LocalClock.h"

namespace kmr4150::test {

// A local time the test sets; read from the device library's thread too.
class FakeLocalClock final : public LocalClock {
 public:
  QDateTime Now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void Set(const QDateTime& now) {
    std::lock_guard lock(mutex_);
    now_ = now;
  }

 private:
  mutable std::mutex mutex_;
  QDateTime now_{QDate(2018, 5, 8), QTime(9, 3, 7)};
};

}  // namespace kmr4150::test
