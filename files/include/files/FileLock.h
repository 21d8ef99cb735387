// An advisory lock on a file (flock), waited for within a bound. The lock file is opened
// without following a link, nor a path through a link that another user left in a sticky,
// world-writable folder (files/LinkFollowing.h), and never replaced: only its name and its lock
// matter, and the line in which its holder says who it is (files/LockHolder.h), when the holder
// may write it.
//
// flock belongs to an open file: two FileLocks on one path conflict even in one process.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "files/LockHolder.h"

namespace kmr4150::files {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // How a waiter spends each short interval between two tries; sleeping by default. A
  // user-interface thread handles its events there instead.
  using Pause = std::function<void(std::chrono::milliseconds)>;

  // Takes the lock, creating the file if needed, waiting at most timeout, and writes this
  // process's name and id into the file when it may. whileWaiting, when given, is called once
  // if another holder makes us wait. On failure the reason names the lock file and, where the
  // file tells it, its holder, e.g. "the lock /run/lock/x.lock is held by another program
  // (waited 5 s)" or "the lock /run/lock/x.lock is held by kmr4150-settings, process 412
  // (waited 5 s)".
  static FileLock Acquire(const std::string& path, std::chrono::milliseconds timeout,
                          const std::function<void()>& whileWaiting = {}, const Pause& pause = {});

  // Who holds the lock at path now, where its file tells it, for a waiter to say so; nothing
  // when the file cannot be opened, is empty or names a process that is gone.
  static std::optional<LockHolder> CurrentHolder(const std::string& path);

  bool Held() const { return fd_ >= 0; }
  const std::string& Reason() const { return reason_; }
  // Who held the lock when it was refused, where the lock file tells it.
  const std::optional<LockHolder>& Holder() const { return holder_; }
  // Empties the holder's line it wrote, and lets the lock go.
  void Release();

 private:
  int fd_ = -1;
  bool wroteHolder_ = false;
  std::string reason_;
  std::optional<LockHolder> holder_;
};

}  // namespace kmr4150::files
