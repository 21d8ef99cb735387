#pragma once

#include "LocalTime.h"

namespace kmr4150 {

// The computer's local clock, read on any thread, the device library's included. Tests put
// a clock of their own in its place.
class LocalClock {
 public:
  virtual ~LocalClock() = default;
  virtual LocalTime Now() const = 0;
};

}  // namespace kmr4150
