#pragma once

#include <QDateTime>
#include <mutex>

#include "platform/LocalClock.h"

namespace kmr4150::test {

// A local clock that shows whatever time the test sets. It stands still, or moves on by a
// second at each reading so that stamps tell readings apart. Read from the device library's
// thread too.
class ManualLocalClock final : public LocalClock {
 public:
  LocalTime Now() const override {
    std::lock_guard lock(mutex_);
    const QDateTime now = now_;
    if (ticking_) now_ = now_.addSecs(1);
    return {.year = now.date().year(),
            .month = now.date().month(),
            .day = now.date().day(),
            .hour = now.time().hour(),
            .minute = now.time().minute(),
            .second = now.time().second()};
  }

  void Set(const QDateTime& now) {
    std::lock_guard lock(mutex_);
    now_ = now;
  }
  // What the next reading shows.
  QDateTime Current() const {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void SetTicking(bool ticking) {
    std::lock_guard lock(mutex_);
    ticking_ = ticking;
  }

 private:
  mutable std::mutex mutex_;
  mutable QDateTime now_{QDate(2018, 5, 8), QTime(9, 3, 7)};
  bool ticking_ = false;
};

}  // namespace kmr4150::test
