// An advisory lock on a file (flock), waited for within a bound. The lock file is opened
// without following a link, and never replaced: only its name and its lock matter.
//
// flock belongs to an open file: two FileLocks on one path conflict even in one process.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace kmr4150::files {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock, creating the file if needed, waiting at most timeout. whileWaiting, when
  // given, is called once if another holder makes us wait. On failure the reason names the
  // lock file, e.g. "the lock /run/lock/x.lock is held by another program (waited 5 s)".
  static FileLock Acquire(const std::string& path, std::chrono::milliseconds timeout,
                          const std::function<void()>& whileWaiting = {});

  bool Held() const { return fd_ >= 0; }
  const std::string& Reason() const { return reason_; }
  void Release();

 private:
  int fd_ = -1;
  std::string reason_;
};

}  // namespace kmr4150::files
