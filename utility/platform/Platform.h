#pragma once

#include "BoardWrites.h"
#include "EventJournal.h"
#include "LocalClock.h"
#include "MessageBoxPresenter.h"
#include "PowerService.h"
#include "Sleeper.h"
#include "TimerService.h"

namespace kmr4150 {

// The platform services the dialogs use; the program passes the real ones, tests their own.
struct Platform {
  TimerService& timers;
  MessageBoxPresenter& messageBoxes;
  LocalClock& clock;
  Sleeper& sleeper;
  PowerService& power;
  // What the "Event" and "Battery" pages show goes into it as well.
  EventJournal& journal;
  // The commands that change settings hold the board lock; tests wait for it less long.
  BoardWrites boardWrites{messageBoxes, timers};
};

}  // namespace kmr4150
