#pragma once

#include <QDateTime>

namespace kmr4150 {

// The computer's local time. Read on any thread, including the device library's.
class LocalClock {
 public:
  virtual ~LocalClock() = default;
  virtual QDateTime Now() const = 0;
};

class SystemLocalClock final : public LocalClock {
 public:
  QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace kmr4150
