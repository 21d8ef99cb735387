#include "MessageBoxPresenter.h"

#include <QMessageBox>

namespace kmr4150 {

void QtMessageBoxPresenter::Show(QWidget* owner, const QString& text) {
  // The program's name, also where it runs under another (kmr4150-utility-simulated).
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("KMR4150_Utility"), text, QMessageBox::Ok,
                  owner);
  box.exec();
}

}  // namespace kmr4150
