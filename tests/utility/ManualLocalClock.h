#pragma once

#include "platform/LocalClock.h"

namespace kmr4150::test {

// A local clock that shows whatever time the test sets, and stands still.
class ManualLocalClock final : public LocalClock {
 public:
  LocalTime Now() const override { return now; }

  LocalTime now{.year = 2026, .month = 1, .day = 1};
};

}  // namespace kmr4150::test
