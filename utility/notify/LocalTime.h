#pragma once

namespace kmr4150 {

// A local date and time, field by field as the system clock gives them.
struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;

  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

}  // namespace kmr4150
