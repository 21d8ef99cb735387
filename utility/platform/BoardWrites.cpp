#include "BoardWrites.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <iostream>
#include <optional>

#include "../BusyWindow.h"
#include "../LockWaitNotice.h"
#include "../RunningCommand.h"
#include "CallGroup.h"
#include "MessageBoxPresenter.h"

namespace kmr4150 {
namespace {

// Set while a command waits: the events handled meanwhile must not start a second wait inside
// the first, whose writes would then come after the second's.
bool waiting = false;

// Handles the user-interface thread's events for a while, instead of sleeping.
void HandleEventsFor(std::chrono::milliseconds interval) {
  // The loop is also the timer's context object, so the timeout cannot fire once the loop is gone.
  QEventLoop loop;
  QTimer::singleShot(interval, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

BoardWrites::BoardWrites(MessageBoxPresenter& messageBoxes, TimerService& timers,
                         std::chrono::milliseconds timeout)
    : messageBoxes_(&messageBoxes), timers_(&timers), timeout_(timeout) {}

bool BoardWrites::Run(const std::function<void()>& writes) const {
  if (waiting) {
    std::cerr << "KMR4150_Utility: another command is waiting for the board lock; nothing was "
                 "written\n";
    SayRefused(QStringLiteral("another command is waiting for the board lock %1")
                   .arg(QString::fromStdString(settings::BoardLock::Path())));
    return false;
  }
  std::optional<BusyWindow> busy;
  std::optional<LockWaitNotice> notice;
  const std::string path = settings::BoardLock::Path();
  const settings::BoardLock lock(
      timeout_,
      [&] {
        std::cerr << "KMR4150_Utility: waiting for the board lock " << path
                  << ", which another program holds while it changes the board's settings\n";
        waiting = true;
        busy.emplace(RunningCommand::Widget());
        QWidget* command = RunningCommand::Widget();
        notice.emplace(command != nullptr ? command->window() : nullptr, *timers_,
                       QStringLiteral("the board lock"), path, timeout_);
      },
      HandleEventsFor);
  waiting = false;
  notice.reset();
  busy.reset();
  if (!lock.Held()) {
    std::cerr << "KMR4150_Utility: " << lock.Reason() << "; nothing was written\n";
    SayRefused(QString::fromStdString(lock.Reason()));
    return false;
  }
  writes();
  return true;
}

void BoardWrites::SayRefused(const QString& reason) const {
  messageBoxes_->Show(RunningCommand::Widget(),
                      QStringLiteral("Nothing was written to the board: %1.").arg(reason));
}

bool BoardWrites::Succeeded(const std::function<bool()>& write) const {
  // Stays false when Run refuses, since the write is then not called.
  bool succeeded = false;
  Run([&] { succeeded = write(); });
  return succeeded;
}

bool BoardWrites::WriteCodes(const settings::Setting& member,
                             std::initializer_list<std::int32_t> codes) const {
  return Succeeded([&] { return settings::WriteCodes(member, codes).Succeeded(); });
}

}  // namespace kmr4150
