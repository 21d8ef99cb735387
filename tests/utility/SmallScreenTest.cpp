// The dialogs on an 800 × 480 screen (the offscreen platform's configuration for this program),
// which holds the About box whole but not the main dialog.
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "AboutDlg.h"
#include "DialogUnits.h"
#include "UtilityFixture.h"
#include "resources/MainDialogTemplate.h"

namespace kmr4150::test {
namespace {

using SmallScreenTest = UtilityFixture;

QRect AvailableArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QScrollArea& ScrollArea(const FixedSizeDialog& dialog) {
  auto* area = dialog.findChild<QScrollArea*>();
  if (area == nullptr) throw std::runtime_error("the dialog has no scroll area");
  return *area;
}

// Whether the widget lies whole in the part of the face that the scroll area shows.
bool Shown(const QScrollArea& area, const QWidget& widget) {
  const QRect inViewport(widget.mapTo(area.viewport(), QPoint(0, 0)), widget.size());
  return area.viewport()->rect().contains(inViewport);
}

TEST_F(SmallScreenTest, MainDialogScrollsItsFaceInAWindowTheAreaHolds) {
  ASSERT_EQ(AvailableArea().size(), QSize(800, 480)) << "the test's screen is not configured";
  Start();
  const QSize face = DialogUnits(dialog->font()).ToPixels(480, 305);
  ASSERT_TRUE(dialog->Scrolls());
  EXPECT_EQ(dialog->Face().size(), face) << "the face keeps the template's size";
  EXPECT_TRUE(AvailableArea().contains(dialog->frameGeometry()))
      << "the window's frame " << dialog->frameGeometry().width() << "×"
      << dialog->frameGeometry().height() << " outgrows the area";
  // Still a fixed size, the one the area holds.
  EXPECT_EQ(dialog->minimumSize(), dialog->size());
  EXPECT_EQ(dialog->maximumSize(), dialog->size());

  const QScrollArea& area = ScrollArea(*dialog);
  EXPECT_EQ(area.geometry(), dialog->rect());
  EXPECT_EQ(area.focusPolicy(), Qt::NoFocus) << "the scroll area would take a tab stop";
  EXPECT_GT(area.horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(area.verticalScrollBar()->maximum(), 0);
}

// Every button of the dialog and of each page comes into view by scrolling, and a button
// reached by Tab is scrolled into view.
TEST_F(SmallScreenTest, EveryButtonIsReachedByScrollingAndByTab) {
  Start();
  QScrollArea& area = ScrollArea(*dialog);
  for (int tab = 0; tab < dialog->PageCount(); ++tab) {
    SelectTab(tab);
    timers.Advance(1000);
    for (QPushButton* button : dialog->Face().findChildren<QPushButton*>()) {
      if (!button->isVisibleTo(dialog.get())) continue;
      SCOPED_TRACE(
          QStringLiteral("page %1, button \"%2\"").arg(tab + 1).arg(button->text()).toStdString());
      area.ensureWidgetVisible(button, 0, 0);
      EXPECT_TRUE(Shown(area, *button));
    }
  }

  // From the top left, Tab walks to "Save" at the bottom right and brings it into view.
  area.horizontalScrollBar()->setValue(0);
  area.verticalScrollBar()->setValue(0);
  auto& save = dialog->Controls()[main_dialog::kSave];
  ASSERT_FALSE(Shown(area, save)) << "the screen shows \"Save\" without scrolling";
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  dialog->Controls()[main_dialog::kLoadDefault].setFocus();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  for (int press = 0; press < 200 && QApplication::focusWidget() != &save; ++press) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  ASSERT_EQ(QApplication::focusWidget(), &save);
  EXPECT_TRUE(Shown(area, save));
}

TEST_F(SmallScreenTest, AboutBoxThatFitsKeepsItsFace) {
  Start();
  CAboutDlg about(dialog.get());
  about.show();
  EXPECT_FALSE(about.Scrolls());
  EXPECT_EQ(about.size(), about.Face().size());  // its whole face, however wide its text makes it
  EXPECT_EQ(about.findChild<QScrollArea*>(), nullptr);
}

}  // namespace
}  // namespace kmr4150::test
