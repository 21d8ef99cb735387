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
    const QDateTime now = now_;
    if (ticking_) now_ = now_.addSecs(1);
    return now;
  }
  // Each reading moves the clock on by a second, so that stamps tell readings apart.
  void SetTicking(bool ticking) {
    std::lock_guard lock(mutex_);
    ticking_ = ticking;
  }
  void Set(const QDateTime& now) {
    std::lock_guard lock(mutex_);
    now_ = now;
  }

 private:
  mutable std::mutex mutex_;
  mutable QDateTime now_{QDate(2018, 5, 8), QTime(9, 3, 7)};
  bool ticking_ = false;
};

}  // namespace kmr4150::test
