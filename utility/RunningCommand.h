#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace kmr4150 {

// A command the user started with a button, from the click to its end, on the user-interface
// thread: the window a wait for the board lock keeps busy, the owner of the message box that
// tells why the lock was refused, and what a close request waits for.
class RunningCommand {
 public:
  explicit RunningCommand(QWidget& widget);
  // Ends the command; when it was the last one running, runs what waited for that.
  ~RunningCommand();
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

  // The widget of the innermost command running, or null.
  static QWidget* Widget();
  static bool Any();
  // Runs action once no command runs (at once when none does).
  static void WhenNoneRuns(std::function<void()> action);

 private:
  QPointer<QWidget> widget_;
  RunningCommand* outer_;
};

}  // namespace kmr4150
