#pragma once

#include "MessageBoxPresenter.h"
#include "Platform.h"
#include "PowerService.h"
#include "QtTimerService.h"
#include "Sleeper.h"
#include "SystemLocalClock.h"

namespace kmr4150 {

// The services the program runs on: Qt's timers, message boxes and sleeper and the system's
// local clock, with the power service given (logind for the program; one that refuses for the
// tools that run the dialog with nobody at the sleep key). A tool that puts a service of its
// own in place makes its Platform from the others.
struct SystemPlatform {
  explicit SystemPlatform(PowerService& power)
      : platform{timers, messageBoxes, clock, sleeper, power} {}

  QtTimerService timers;
  QtMessageBoxPresenter messageBoxes;
  SystemLocalClock clock;
  QtSleeper sleeper;
  Platform platform;
};

}  // namespace kmr4150
