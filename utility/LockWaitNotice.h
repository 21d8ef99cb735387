#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <string>

#include "platform/TimerService.h"

namespace kmr4150 {

// Over a window greyed out while a command waits for a lock: which lock it waits for, who holds
// it (where the lock file tells) and the seconds left, counted down on the window's timers. It
// paints in the window's own active colours, which greying leaves alone, so that it reads at
// 4.5:1 at least.
class LockWaitNotice final : public TimerTarget {
 public:
  // lockName says which lock, e.g. "the board lock"; nothing shows without a window.
  LockWaitNotice(QWidget* window, TimerService& timers, QString lockName, std::string lockPath,
                 std::chrono::milliseconds timeout);
  ~LockWaitNotice();
  LockWaitNotice(const LockWaitNotice&) = delete;
  LockWaitNotice& operator=(const LockWaitNotice&) = delete;

  // What it says, e.g. "Waiting for the board lock /run/lock/kmr4150-board.lock\nheld by
  // kmr4150-settings, process 412\n9 s left".
  static QString Text(const QString& lockName, const std::string& lockPath, const QString& holder,
                      std::chrono::milliseconds left);

  void OnTimer(int timerId) override;

  // The panel's object name, for whoever looks for it over its window.
  static constexpr const char* kObjectName = "lockWaitNotice";

 private:
  static constexpr int kCountdownTimer = 1;
  static constexpr int kCountdownMs = 1000;

  void Show();

  TimerService* timers_;
  QString lockName_;
  std::string lockPath_;
  std::chrono::milliseconds left_;
  QPointer<QWidget> panel_;
};

}  // namespace kmr4150
