/*
 * Disables a window for the object's lifetime and then restores its earlier state.
 */
#include "BusyWindow.h"

#include <QGuiApplication>

namespace kmr4150 {

BusyWindow::BusyWindow(QWidget* widget) : window_(widget != nullptr ? widget->window() : nullptr) {
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  if (window_ == nullptr) return;
  // Read before disabling, which can take the focus away.
  focus_ = window_->focusWidget();
  wasEnabled_ = window_->isEnabled();
  window_->setEnabled(false);
}

BusyWindow::~BusyWindow() {
  QGuiApplication::restoreOverrideCursor();
  if (window_ == nullptr) return;
  window_->setEnabled(wasEnabled_);
  // Comes after enabling, since a disabled widget takes no focus.
  if (focus_ != nullptr) focus_->setFocus();
}

}  // namespace kmr4150
