#include <QCoreApplication>
#include <QLineEdit>
#include <QTabBar>

#include "DialogUnits.h"
#include "TabControl.h"
#include "UtilityFixture.h"
#include "resources/ConfigTab1Template.h"
#include "resources/ConfigTab2Template.h"
#include "resources/ConfigTab3Template.h"
#include "resources/ConfigTab4Template.h"
#include "resources/ConfigTab5Template.h"
#include "resources/ConfigTab6Template.h"
#include "resources/ConfigTab7Template.h"
#include "resources/ConfigTab8Template.h"
#include "resources/MainDialogTemplate.h"

namespace kmr4150::test {
namespace {

using DialogLayoutTest = UtilityFixture;

TEST(DialogUnitsTest, UnitsFollowTheFontsOwnMetrics) {
  QFont small = DialogControls::DialogFont();
  QFont large = small;
  large.setPointSize(16);
  const DialogUnits smallUnits(small);
  const DialogUnits largeUnits(large);
  EXPECT_GT(largeUnits.BaseX(), smallUnits.BaseX());
  EXPECT_GT(largeUnits.BaseY(), smallUnits.BaseY());
  for (const DialogUnits* units : {&smallUnits, &largeUnits}) {
    EXPECT_EQ(units->ToPixelsX(4), units->BaseX());
    EXPECT_EQ(units->ToPixelsY(8), units->BaseY());
    EXPECT_EQ(units->ToPixelsX(400), 100 * units->BaseX());
    EXPECT_EQ(units->ToPixelsY(0), 0);
  }
}

// Every control of a template exists under its id at the place the template gives.
void ExpectLaidOutAsTemplate(const DialogTemplate& dialogTemplate, const DialogControls& controls,
                             const QWidget& host) {
  const DialogUnits units(host.font());
  for (const DialogControl& control : dialogTemplate.controls) {
    if (control.id == kUnnamedControl) continue;
    QWidget* item = controls.Item(control.id);
    ASSERT_NE(item, nullptr) << "template " << dialogTemplate.id << " control " << control.id;
    const QRect expected = units.ToPixels(control.x, control.y, control.cx, control.cy);
    EXPECT_EQ(item->pos(), expected.topLeft()) << control.id;
    EXPECT_EQ(item->width(), expected.width()) << control.id;
    if (control.kind != ControlKind::kComboBox) {
      EXPECT_EQ(item->height(), expected.height()) << control.id;
    }
  }
}

TEST_F(DialogLayoutTest, WindowsLayOutAsTheirTemplatesSayAtAnyFontSize) {
  for (int pointSize : {8, 14}) {
    SCOPED_TRACE(pointSize);
    sim::Reset();
    QFont font = DialogControls::DialogFont();
    font.setPointSize(pointSize);
    dialog.reset(new CKMR4150_UtilityDlg(platform, font));
    dialog->Create();
    ExpectLaidOutAsTemplate(kMainDialogTemplate, dialog->Controls(), *dialog);
    EXPECT_EQ(dialog->Face().size(), DialogUnits(font).ToPixels(480, 305));
    // At 14 pt the dialog outgrows the tests' 1280 × 800 screen and scrolls in a smaller window.
    EXPECT_EQ(dialog->Scrolls(), pointSize == 14);
    ExpectLaidOutAsTemplate(kConfigTab1Template, ConfigTab1().Controls(), ConfigTab1());
    ExpectLaidOutAsTemplate(kConfigTab2Template, dialog->Page(1).Controls(), dialog->Page(1));
    ExpectLaidOutAsTemplate(kConfigTab3Template, dialog->Page(2).Controls(), dialog->Page(2));
    ExpectLaidOutAsTemplate(kConfigTab5Template, ConfigTab5().Controls(), ConfigTab5());
    for (const auto& [page, pageTemplate] :
         {std::pair{5, &kConfigTab6Template}, std::pair{6, &kConfigTab7Template},
          std::pair{7, &kConfigTab8Template}}) {
      ExpectLaidOutAsTemplate(*pageTemplate, dialog->Page(page).Controls(), dialog->Page(page));
    }
    ExpectLaidOutAsTemplate(kConfigTab4Template, dialog->Page(3).Controls(), dialog->Page(3));
  }
}

TEST_F(DialogLayoutTest, PagesFillTheTabControlBelowItsTabsAsDrawn) {
  for (int pointSize : {8, 11, 14}) {
    SCOPED_TRACE(pointSize);
    QFont font = DialogControls::DialogFont();
    font.setPointSize(pointSize);
    dialog.reset(new CKMR4150_UtilityDlg(platform, font));
    dialog->Create();
    dialog->show();
    QCoreApplication::processEvents();

    const TabControl& tabs = dialog->Tabs();
    const QTabBar& bar = tabs.Bar();
    int tabsBottom = 0;
    for (int i = 0; i < bar.count(); ++i)
      tabsBottom = std::max(tabsBottom, bar.mapTo(&tabs, bar.tabRect(i).bottomLeft()).y());
    for (int i = 0; i < dialog->PageCount(); ++i) {
      const QRect page = dialog->Page(i).geometry();
      EXPECT_GT(page.top(), tabsBottom) << "page " << i;
      EXPECT_EQ(page.left(), 1) << "page " << i;
      EXPECT_EQ(page.right(), tabs.width() - 2) << "page " << i;
      EXPECT_EQ(page.bottom(), tabs.height() - 2) << "page " << i;
      EXPECT_EQ(dialog->Page(i).parentWidget(), &tabs);
    }
    // A click on the lower edge of a tab reaches the tab strip, not a page.
    const QPoint lowerEdge = bar.mapTo(&tabs, bar.tabRect(2).bottomLeft() + QPoint(4, 0));
    EXPECT_EQ(tabs.childAt(lowerEdge), &bar);
  }
  EXPECT_TRUE(dialog->Controls()[main_dialog::kStatusLine].isReadOnly());
}

}  // namespace
}  // namespace kmr4150::test
