#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "BoardLock.h"
#include "Setting.h"

class QString;

namespace kmr4150 {

class MessageBoxPresenter;
class TimerService;

// Runs the utility's commands that change the board's settings under the board lock that
// every program of ours changing settings holds, so that a page's write of a whole group never
// lands inside another program's change of the same group (a kmr4150-settings apply).
//
// The wait is bounded and said on stderr, naming the lock. Meanwhile the command's window
// keeps painting and answering the window system but takes no input, under a busy cursor (the
// user-interface thread handles its events between the tries), and says over its greyed face
// which lock it waits for, who holds it and the seconds left; the writes still run on that
// thread when the lock comes. A refusal is said in a message box, naming the lock and,
// where the lock file tells it, the program that holds it.
class BoardWrites {
 public:
  // The wait's countdown runs on timers.
  BoardWrites(MessageBoxPresenter& messageBoxes, TimerService& timers,
              std::chrono::milliseconds timeout = settings::kBoardLockTimeout);

  // Runs writes while holding the lock and returns true. When the lock cannot be had within
  // the bound, says why and returns false without running them.
  bool Run(const std::function<void()>& writes) const;
  // Whether write, run while holding the lock, succeeded; false without the write when the
  // lock cannot be had.
  bool Succeeded(const std::function<bool()>& write) const;
  // Whether the codes, in member order, reached the device through the group of member.
  bool WriteCodes(const settings::Setting& member, std::initializer_list<std::int32_t> codes) const;

 private:
  void SayRefused(const QString& reason) const;

  MessageBoxPresenter* messageBoxes_;
  TimerService* timers_;
  std::chrono::milliseconds timeout_;
};

}  // namespace kmr4150
