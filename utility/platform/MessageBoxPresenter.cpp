#include "MessageBoxPresenter.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace kmr4150 {

void QtMessageBoxPresenter::Show(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                  owner);
  box.exec();
}

}  // namespace kmr4150
