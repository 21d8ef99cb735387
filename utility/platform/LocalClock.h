#pragma once

namespace kmr4150 {

// The computer's local date and time, field by field as the system clock gives them.
struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The computer's local clock. Tests put a clock of their own in its place.
class LocalClock {
 public:
  virtual ~LocalClock() = default;
  virtual LocalTime Now() const = 0;
};

}  // namespace kmr4150
