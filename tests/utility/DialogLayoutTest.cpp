#include <QLineEdit>

#include "DialogUnits.h"
#include "UtilityFixture.h"
#include "resources/DialogTemplates.h"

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
    if (control.kind != ControlKind::ComboBox) {
      EXPECT_EQ(item->height(), expected.height()) << control.id;
    }
  }
}

TEST_F(DialogLayoutTest, WindowsLayOutAsTheirTemplatesSayAtAnyFontSize) {
  for (int pointSize : {8, 14}) {
    SCOPED_TRACE(pointSize);
    sim::Reset();
    dialog = std::make_unique<CKMR4150_UtilityDlg>(platform);
    QFont font = DialogControls::DialogFont();
    font.setPointSize(pointSize);
    dialog->setFont(font);
    dialog->Create();
    ExpectLaidOutAsTemplate(kMainDialogTemplate, dialog->Controls(), *dialog);
    EXPECT_EQ(dialog->size(), DialogUnits(font).ToPixels(480, 305));
    ExpectLaidOutAsTemplate(kConfigTab1Template, dialog->ConfigTab1().Controls(),
                            dialog->ConfigTab1());
  }
}

TEST_F(DialogLayoutTest, PagesFillTheTabControlBelowItsTabs) {
  Start();
  const QRect pageRect = dialog->Tabs().rect().adjusted(1, 41, -1, -1);
  for (int i = 0; i < CKMR4150_UtilityDlg::kPageCount; ++i) {
    EXPECT_EQ(dialog->Page(i).geometry(), pageRect) << i;
    EXPECT_EQ(dialog->Page(i).parentWidget(), &dialog->Tabs());
  }
  EXPECT_TRUE(dialog->Controls().ItemAs<QLineEdit>(1001)->isReadOnly());
}

}  // namespace
}  // namespace kmr4150::test
