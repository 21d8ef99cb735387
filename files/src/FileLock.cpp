#include "files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "FileKind.h"

namespace kmr4150::files {
namespace {

// The lock file as it is, or a new one. Read-only is enough for flock, and lets users share a
// lock file that one of them created; without O_CREAT first, so that an existing file of
// another user in a sticky folder (/run/lock) opens where the kernel's protected_regular
// would refuse O_CREAT.
int OpenLockFile(const std::string& path) {
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = ::open(path.c_str(), kFlags);
    if (fd >= 0 || errno != ENOENT) return fd;
    const int created = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
    if (created >= 0 || errno != EEXIST) return created;
  }
  return -1;
}

std::string Seconds(std::chrono::milliseconds duration) {
  const auto tenths = (duration.count() + 50) / 100;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text.append(".").append(std::to_string(tenths % 10));
  return text.append(" s");
}

}  // namespace

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), reason_(std::move(other.reason_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    reason_ = std::move(other.reason_);
  }
  return *this;
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the flock
  fd_ = -1;
}

FileLock FileLock::Acquire(const std::string& path, std::chrono::milliseconds timeout,
                           const std::function<void()>& whileWaiting) {
  FileLock lock;
  const int fd = OpenLockFile(path);
  if (fd < 0) {
    if (errno == ELOOP) {
      lock.reason_ = "cannot open the lock " + path + ": it is a symbolic link";
    } else {
      lock.reason_ = "cannot open the lock " + path + ": " + std::strerror(errno);
    }
    return lock;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    lock.reason_ = "cannot use the lock " + path + ": " + WhatIsNotRegular(status.st_mode);
    ::close(fd);
    return lock;
  }
  // flock has no time-out of its own: try, and try again a little later, up to the bound.
  constexpr std::chrono::milliseconds kRetry{10};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool told = false;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock.fd_ = fd;
      return lock;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      lock.reason_ = "cannot lock " + path + ": " + std::strerror(errno);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      lock.reason_ =
          "the lock " + path + " is held by another program (waited " + Seconds(timeout) + ")";
      break;
    }
    if (!told && whileWaiting) whileWaiting();
    told = true;
    std::this_thread::sleep_for(kRetry);
  }
  ::close(fd);
  return lock;
}

}  // namespace kmr4150::files
