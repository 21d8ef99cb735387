#pragma once

#include <QObject>

class QWidget;

namespace kmr4150 {

// Holds a window's close request (the title bar's close, Alt+F4) that comes while a command
// runs, and carries it out when the command ends: a command that paces its device calls
// handles no events until it shows its result, so the request would otherwise reach the window
// only while that result's message box blocks it, and be dropped.
class CloseAfterCommands final : public QObject {
  Q_OBJECT

 public:
  // Watches window's close events; a child of window.
  explicit CloseAfterCommands(QWidget& window);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  bool pending_ = false;
};

}  // namespace kmr4150
