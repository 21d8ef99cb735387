// The lock every program of ours holds while it changes the board's settings, so that two of
// them never interleave the read, change and write of one setter's group: kmr4150-settings
// holds it for a whole apply, the utility around each command that writes. A vendor's device
// library runs in each process on its own, so the lock is the programs', not the board's.
//
// The lock file is named by KMR4150_BOARD_LOCK, by default /run/lock/kmr4150-board.lock.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "files/FileLock.h"

namespace kmr4150::settings {

inline constexpr const char* kBoardLockVariable = "KMR4150_BOARD_LOCK";
inline constexpr const char* kDefaultBoardLockPath = "/run/lock/kmr4150-board.lock";
// An apply on a real board takes a few seconds at the most.
inline constexpr std::chrono::milliseconds kBoardLockTimeout{10'000};

// Held from construction to destruction when Held(). Holders nested in one process share the
// outermost one's lock, so a write inside an apply does not wait for itself. The holder names
// itself in the lock file (files/LockHolder.h), so that a program refused can say who holds it.
class BoardLock {
 public:
  // whileWaiting is called once when another program makes us wait; pause spends each
  // interval of the wait (a sleep unless given).
  explicit BoardLock(std::chrono::milliseconds timeout = kBoardLockTimeout,
                     const std::function<void()>& whileWaiting = {},
                     const files::FileLock::Pause& pause = {});
  ~BoardLock();
  BoardLock(const BoardLock&) = delete;
  BoardLock& operator=(const BoardLock&) = delete;

  bool Held() const { return held_; }
  // Why it is not held, naming the lock file.
  const std::string& Reason() const { return reason_; }
  // Who held it when it was refused, where the lock file tells it.
  const std::optional<files::LockHolder>& Holder() const { return holder_; }

  static std::string Path();

 private:
  bool held_ = false;
  std::string reason_;
  std::optional<files::LockHolder> holder_;
};

}  // namespace kmr4150::settings
