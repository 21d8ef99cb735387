#pragma once

#include <QPointer>
#include <QWidget>

namespace kmr4150 {

// While it lives, a window that still paints and answers the window system but takes no input
// (greyed out), under a busy cursor; afterwards it takes input again, with its focus back
// where it was.
class BusyWindow {
 public:
  // widget's window; nothing but the cursor without one.
  explicit BusyWindow(QWidget* widget);
  ~BusyWindow();
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> focus_;
  bool wasEnabled_ = false;
};

}  // namespace kmr4150
