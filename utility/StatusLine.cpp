#include "StatusLine.h"

#include <QLineEdit>
#include <QPointer>

namespace kmr4150 {
namespace {

QPointer<QWidget>& MainWindowSlot() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

QWidget* AppMainWindow() { return MainWindowSlot().data(); }

void SetAppMainWindow(QWidget* window) { MainWindowSlot() = window; }

void WriteStatusLine(const QString& text) {
  QWidget* window = AppMainWindow();
  if (window == nullptr) return;
  // The main dialog's own control, not a page's field that happens to share the id.
  auto* statusLine =
      window->findChild<QLineEdit*>(QString::number(kStatusLineId), Qt::FindDirectChildrenOnly);
  if (statusLine != nullptr) statusLine->setText(text);
}

}  // namespace kmr4150
