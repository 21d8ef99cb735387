#pragma once

#include "LocalClock.h"

namespace kmr4150 {

// The local time of the computer's own clock, in its time zone.
class SystemLocalClock final : public LocalClock {
 public:
  LocalTime Now() const override;
};

}  // namespace kmr4150
