#include "files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>

#include "FileKind.h"
#include "files/LinkFollowing.h"

namespace kmr4150::files {
namespace {

// The lock file as it is, or a new one, for reading and writing where we may (to say who holds
// it) and for reading only otherwise: read-only is enough for flock, and lets users share a
// lock file that one of them created. Without O_CREAT first, so that an existing file of
// another user in a sticky folder (/run/lock) opens where the kernel's protected_regular
// would refuse O_CREAT.
int OpenLockFile(const std::string& path, bool& writable) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  for (int attempt = 0; attempt < 10; ++attempt) {
    writable = true;
    int fd = ::open(path.c_str(), kFlags | O_RDWR);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
      writable = false;
      fd = ::open(path.c_str(), kFlags | O_RDONLY);
    }
    if (fd >= 0 || errno != ENOENT) return fd;
    writable = true;
    const int created = ::open(path.c_str(), kFlags | O_RDWR | O_CREAT | O_EXCL, 0644);
    if (created >= 0 || errno != EEXIST) return created;
  }
  return -1;
}

// The holder the lock file names, if that process still runs: a holder that was killed leaves
// its line behind, and the lock with it.
std::optional<LockHolder> ReadHolder(int fd) {
  std::array<char, kMaxLockHolderRecord + 1> buffer{};
  const ssize_t size = ::pread(fd, buffer.data(), buffer.size(), 0);
  if (size <= 0) return std::nullopt;
  std::optional<LockHolder> holder =
      ParseLockHolder(std::string_view(buffer.data(), static_cast<std::size_t>(size)));
  if (holder && ::kill(static_cast<pid_t>(holder->pid), 0) != 0 && errno != EPERM) return {};
  return holder;
}

// Says who holds the lock now, in place of what a former holder said.
bool WriteHolder(int fd) {
  const std::string record = LockHolderRecord(program_invocation_short_name, ::getpid());
  return ::ftruncate(fd, 0) == 0 &&
         ::pwrite(fd, record.data(), record.size(), 0) == static_cast<ssize_t>(record.size());
}

std::string Seconds(std::chrono::milliseconds duration) {
  const auto tenths = (duration.count() + 50) / 100;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text.append(".").append(std::to_string(tenths % 10));
  return text.append(" s");
}

}  // namespace

std::optional<LockHolder> FileLock::CurrentHolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<LockHolder> holder = ReadHolder(fd);
  ::close(fd);
  return holder;
}

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      wroteHolder_(std::exchange(other.wroteHolder_, false)),
      reason_(std::move(other.reason_)),
      holder_(std::move(other.holder_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    wroteHolder_ = std::exchange(other.wroteHolder_, false);
    reason_ = std::move(other.reason_);
    holder_ = std::move(other.holder_);
  }
  return *this;
}

void FileLock::Release() {
  // Emptied while still held, so that no waiter reads a holder that is gone.
  if (wroteHolder_) static_cast<void>(::ftruncate(fd_, 0));
  wroteHolder_ = false;
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the flock
  fd_ = -1;
}

FileLock FileLock::Acquire(const std::string& path, std::chrono::milliseconds timeout,
                           const std::function<void()>& whileWaiting, const Pause& pause) {
  FileLock lock;
  if (const auto refusal = FollowLinks(path).refusal) {
    lock.reason_ = "cannot open the lock " + path + ": " + *refusal;
    return lock;
  }
  bool writable = false;
  const int fd = OpenLockFile(path, writable);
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
      lock.wroteHolder_ = writable && WriteHolder(fd);
      return lock;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      lock.reason_ = "cannot lock " + path + ": " + std::strerror(errno);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      lock.holder_ = ReadHolder(fd);
      lock.reason_ = "the lock " + path + " is held by " + HolderText(lock.holder_) + " (waited " +
                     Seconds(timeout) + ")";
      break;
    }
    if (!told && whileWaiting) whileWaiting();
    told = true;
    if (pause) {
      pause(kRetry);
    } else {
      std::this_thread::sleep_for(kRetry);
    }
  }
  ::close(fd);
  return lock;
}

}  // namespace kmr4150::files
