#pragma once

#include <chrono>
#include <functional>

#include "BoardLock.h"

namespace kmr4150 {

// Runs the utility's commands that change the board's settings under the board lock that
// every program of ours changing settings holds, so that a page's write of a whole group never
// lands inside another program's change of the same group (a kmr4150-settings apply). The wait
// is bounded and said on stderr, naming the lock.
class BoardWrites {
 public:
  explicit BoardWrites(std::chrono::milliseconds timeout = settings::kBoardLockTimeout);

  // Runs writes while holding the lock and returns true. When the lock cannot be had within
  // the bound, says why on stderr and returns false without running them.
  bool Run(const std::function<void()>& writes) const;
  // Whether write, run while holding the lock, succeeded; false without the write when the
  // lock cannot be had.
  bool Succeeded(const std::function<bool()>& write) const;

 private:
  std::chrono::milliseconds timeout_;
};

}  // namespace kmr4150
