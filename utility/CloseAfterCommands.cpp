/*
 * Filters a window's close events and repeats a held one through a callback once no command runs.
 */
#include "CloseAfterCommands.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "RunningCommand.h"

namespace kmr4150 {

CloseAfterCommands::CloseAfterCommands(QWidget& window) : QObject(&window), window_(window) {
  window.installEventFilter(this);
}

bool CloseAfterCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_ || event->type() != QEvent::Close || !RunningCommand::Any()) return false;
  event->ignore();
  // However many requests come, one callback waits. It clears pending_ before closing, so a
  // request held again can queue anew.
  if (!pending_) {
    pending_ = true;
    RunningCommand::WhenNoneRuns([self = QPointer<CloseAfterCommands>(this)] {
      if (self == nullptr) return;
      self->pending_ = false;
      self->window_.close();
    });
  }
  return true;
}

}  // namespace kmr4150
