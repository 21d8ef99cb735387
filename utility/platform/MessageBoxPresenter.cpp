#include "MessageBoxPresenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QStyle>

#include "../RunningCommand.h"

namespace kmr4150 {
namespace {

// Hands the window's activation (a click on it, the window manager's focus) on to the box, as
// a modal box takes it, so that its keys (Enter, Escape) keep reaching the box.
class ActivationToBox final : public QObject {
 public:
  ActivationToBox(QWidget& window, QWidget& box) : box_(box) { window.installEventFilter(this); }

  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) box_.activateWindow();
    return false;
  }

 private:
  QWidget& box_;
};

// Shows box until it is dismissed over window, which takes no input meanwhile. Not modal in
// Qt's sense: Qt drops the window system's close request for a window that a modal box blocks,
// and a close asked for while a command runs must wait for the command's end instead.
void ShowOverDisabledWindow(QMessageBox& box, QWidget& window) {
  const QPointer<QWidget> focus = window.focusWidget();
  const bool wasEnabled = window.isEnabled();
  window.setEnabled(false);
  box.setEnabled(true);  // a window of its own, which its disabled owner would take along
  box.setWindowModality(Qt::NonModal);  // a message box is application modal unless told
  const ActivationToBox activation(window, box);
  QEventLoop loop;
  QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
  box.show();
  loop.exec();
  window.setEnabled(wasEnabled);
  if (focus != nullptr) focus->setFocus();
}

// How wide a window must be for the window manager to show its whole title: title bars set
// it in bold, beside a window icon and up to three buttons, each about as wide as the bar is
// high.
int TitleWidth(const QWidget& window) {
  QFont bold = window.font();
  bold.setBold(true);
  const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + 5 * bar;
}

}  // namespace

void QtMessageBoxPresenter::Show(QWidget* owner, const QString& text) {
  // What the window system sent while the thread was busy (a close request above all) reaches
  // its window before the box blocks it; neither input nor timers run here, as before.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                  QEventLoop::X11ExcludeTimers);
  // The program's name, also where it runs under another (kmr4150-utility-simulated).
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("KMR4150_Utility"), text, QMessageBox::Ok,
                  owner);
  // A box sized for a short text alone is narrower than its title, which the window manager
  // then cuts ("KMR…ility"): a row as wide as the title keeps the box that wide.
  if (auto* layout = qobject_cast<QGridLayout*>(box.layout())) {
    layout->addItem(new QSpacerItem(TitleWidth(box), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                    layout->rowCount(), 0, 1, layout->columnCount());
  }
  if (owner != nullptr && RunningCommand::Any()) {
    ShowOverDisabledWindow(box, *owner->window());
  } else {
    box.exec();
  }
}

}  // namespace kmr4150
