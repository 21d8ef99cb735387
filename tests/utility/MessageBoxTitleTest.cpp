// The program's message boxes, shown for real: a box with a short text is still as wide as its
// title needs, so that the window manager shows the whole program name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "platform/MessageBoxPresenter.h"

namespace kmr4150::test {
namespace {

TEST(MessageBoxTitleTest, ABoxWithAShortTextIsAsWideAsItsTitleNeeds) {
  QWidget owner;
  owner.resize(400, 300);
  owner.show();
  QtMessageBoxPresenter presenter;
  for (const char* text : {"Set all data finished.", "Get all data finished.", "OK"}) {
    SCOPED_TRACE(text);
    QString title;
    int width = 0;
    int needed = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box == nullptr || !box->isVisible()) continue;
        poll.stop();
        title = box->windowTitle();
        width = box->width();
        // The title in bold, beside a window icon and three buttons as wide as the bar is high.
        QFont bold = box->font();
        bold.setBold(true);
        needed = QFontMetrics(bold).horizontalAdvance(title) +
                 5 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        box->button(QMessageBox::Ok)->click();
      }
    });
    poll.start();
    presenter.Show(&owner, QString::fromUtf8(text));
    EXPECT_EQ(title, "KMR4150_Utility");
    EXPECT_GE(width, needed);
  }
}

}  // namespace
}  // namespace kmr4150::test
