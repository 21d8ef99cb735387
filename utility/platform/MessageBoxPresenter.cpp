#include "MessageBoxPresenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>

namespace kmr4150 {

void QtMessageBoxPresenter::Show(QWidget* owner, const QString& text) {
  // What the window system sent while the thread was busy (a close request above all) reaches
  // its window before the box blocks it; neither input nor timers run here, as before.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                  QEventLoop::X11ExcludeTimers);
  // The program's name, also where it runs under another (kmr4150-utility-simulated).
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("KMR4150_Utility"), text, QMessageBox::Ok,
                  owner);
  box.exec();
}

}  // namespace kmr4150
