/*
 * Holds one window pointer for the whole program, without owning it; QPointer makes it null when
 * the window is destroyed.
 */
#include "AppMainWindow.h"

#include <QPointer>
#include <QWidget>

namespace kmr4150 {
namespace {

QPointer<QWidget>& MainWindowSlot() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

QWidget* AppMainWindow() { return MainWindowSlot().data(); }

void SetAppMainWindow(QWidget* window) { MainWindowSlot() = window; }

}  // namespace kmr4150
