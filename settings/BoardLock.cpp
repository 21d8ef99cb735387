#include "BoardLock.h"

#include <cstdlib>
#include <mutex>

namespace kmr4150::settings {
namespace {

struct ProcessHold {
  std::mutex mutex;
  int depth = 0;
  files::FileLock lock;
};

ProcessHold& Hold() {
  static ProcessHold hold;
  return hold;
}

}  // namespace

std::string BoardLock::Path() {
  const char* path = std::getenv(kBoardLockVariable);
  return path != nullptr && *path != '\0' ? path : kDefaultBoardLockPath;
}

BoardLock::BoardLock(std::chrono::milliseconds timeout, const std::function<void()>& whileWaiting,
                     const files::FileLock::Pause& pause) {
  ProcessHold& hold = Hold();
  const std::lock_guard guard(hold.mutex);
  if (hold.depth == 0) {
    hold.lock = files::FileLock::Acquire(Path(), timeout, whileWaiting, pause);
    if (!hold.lock.Held()) {
      reason_ = hold.lock.Reason();
      holder_ = hold.lock.Holder();
      return;
    }
  }
  ++hold.depth;
  held_ = true;
}

BoardLock::~BoardLock() {
  if (!held_) return;
  ProcessHold& hold = Hold();
  const std::lock_guard guard(hold.mutex);
  if (--hold.depth == 0) hold.lock.Release();
}

}  // namespace kmr4150::settings
