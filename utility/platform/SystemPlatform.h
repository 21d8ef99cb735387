#pragma once

#include "MessageBoxPresenter.h"
#include "Platform.h"
#include "PowerService.h"
#include "QtTimerService.h"
#include "Sleeper.h"
#include "SystemLocalClock.h"
#include "SystemdEventJournal.h"

namespace kmr4150 {

// The services the program runs on: Qt's timers, message boxes and sleeper, the system's
// local clock and journal, with the power service given (logind for the program; one that refuses
// for the tools that run the dialog with nobody at the sleep key). A tool that puts a service of
// its own in place makes its Platform from the others.
struct SystemPlatform {
  explicit SystemPlatform(PowerService& power)
      : platform{timers, messageBoxes, clock, sleeper, power, journal} {}

  QtTimerService timers;
  QtMessageBoxPresenter messageBoxes;
  SystemLocalClock clock;
  QtSleeper sleeper;
  SystemdEventJournal journal;
  Platform platform;
};

}  // namespace kmr4150
