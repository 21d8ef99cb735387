/*
 * Keeps the running commands as a stack linked through the objects themselves: a constructor
 * pushes onto innermost and a destructor pops, so lifetimes must nest. Actions handed over
 * meanwhile queue until the outermost command ends.
 */
#include "RunningCommand.h"

#include <utility>
#include <vector>

namespace kmr4150 {
namespace {

RunningCommand* innermost = nullptr;

std::vector<std::function<void()>>& Waiting() {
  static std::vector<std::function<void()>> actions;
  return actions;
}

}  // namespace

RunningCommand::RunningCommand(QWidget& widget) : widget_(&widget), outer_(innermost) {
  innermost = this;
}

RunningCommand::~RunningCommand() {
  innermost = outer_;
  if (innermost != nullptr) return;
  // Taken first: an action may start a command of its own.
  for (const std::function<void()>& action : std::exchange(Waiting(), {})) action();
}

// Also null when the innermost command's widget has been destroyed, while Any still returns true.
QWidget* RunningCommand::Widget() {
  return innermost != nullptr ? innermost->widget_.data() : nullptr;
}

bool RunningCommand::Any() { return innermost != nullptr; }

void RunningCommand::WhenNoneRuns(std::function<void()> action) {
  if (innermost == nullptr) {
    action();
  } else {
    Waiting().push_back(std::move(action));
  }
}

}  // namespace kmr4150
