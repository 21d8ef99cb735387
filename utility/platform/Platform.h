#pragma once

#include "LocalClock.h"
#include "MessageBoxPresenter.h"
#include "PowerService.h"
#include "TimerService.h"

namespace kmr4150 {

// The platform services the dialogs use; the program passes the real ones, tests their own.
struct Platform {
  TimerService& timers;
  MessageBoxPresenter& messageBoxes;
  PowerService& power;
  const LocalClock& clock;
};

}  // namespace kmr4150
