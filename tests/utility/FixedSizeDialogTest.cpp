#include <QCoreApplication>
#include <QWindow>

#include "AboutDlg.h"
#include "DialogUnits.h"
#include "UtilityFixture.h"
#include "resources/MainDialogTemplate.h"

namespace kmr4150::test {
namespace {

using FixedSizeDialogTest = UtilityFixture;

constexpr Qt::WindowFlags kMaximising =
    Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint;

// Both windows ask for no maximise and are held to their template's size on this platform;
// the About box is as much wider as its longest line needs (AboutBoxTest).
TEST_F(FixedSizeDialogTest, WindowsAskForNoMaximiseAndHoldTheirTemplateSize) {
  Start();
  CAboutDlg about(dialog.get());
  const QSize mainSize = DialogUnits(dialog->font()).ToPixels(480, 305);
  const QSize aboutTemplateSize = DialogUnits(about.font()).ToPixels(170, 119);
  const QSize aboutSize = about.Face().size();
  EXPECT_EQ(aboutSize.height(), aboutTemplateSize.height());
  EXPECT_GE(aboutSize.width(), aboutTemplateSize.width());
  struct Case {
    const char* window;
    const FixedSizeDialog* dialog;
    Qt::WindowFlags buttons;
    QSize size;
  };
  const Case cases[] = {
      {"main dialog", dialog.get(),
       Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
           Qt::WindowCloseButtonHint,
       mainSize},
      {"About box", &about,
       Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint, aboutSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    EXPECT_EQ(c.dialog->windowType(), Qt::Dialog);
    EXPECT_EQ(c.dialog->windowFlags() & c.buttons, c.buttons);
    EXPECT_FALSE(c.dialog->windowFlags() & kMaximising);
    EXPECT_EQ(c.dialog->minimumSize(), c.size);
    EXPECT_EQ(c.dialog->maximumSize(), c.size);
    EXPECT_EQ(c.dialog->size(), c.size);
    EXPECT_FALSE(c.dialog->Scrolls()) << "the screen holds it whole";
  }
}

// A compositor maximises to a size of its own, smaller than the window below a panel, and
// ends a program whose window states limits that size breaks.
TEST(FixedSizeDialogLimitsTest, OnlyWaylandLeavesTheSizeOpen) {
  const QSize face(846, 529);
  const QSize none(0, 0);
  const QSize open(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  struct Case {
    const char* platform;
    QSize minimum;
    QSize maximum;
  };
  for (const Case& c : {Case{"xcb", face, face}, Case{"offscreen", face, face},
                        Case{"wayland", none, open}, Case{"wayland-egl", none, open}}) {
    const auto limits = FixedSizeDialog::SizeLimitsOn(QString::fromUtf8(c.platform), face);
    EXPECT_EQ(limits.minimum, c.minimum) << c.platform;
    EXPECT_EQ(limits.maximum, c.maximum) << c.platform;
  }
}

// A maximise that the window system imposes: the window takes the size, the face keeps its
// own and stays in the middle.
TEST_F(FixedSizeDialogTest, ImposedSizeIsTakenAndTheFaceStaysCentred) {
  Start();
  const QSize face = dialog->Face().size();
  const QRect before = dialog->Controls()[main_dialog::kSave].geometry();
  dialog->windowHandle()->resize(face + QSize(200, 100));
  QCoreApplication::processEvents();

  ASSERT_EQ(dialog->size(), face + QSize(200, 100));
  EXPECT_EQ(dialog->Face().geometry(), QRect(QPoint(100, 50), face));
  EXPECT_EQ(dialog->Controls()[main_dialog::kSave].geometry(), before);

  dialog->windowHandle()->resize(face);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->Face().geometry(), QRect(QPoint(0, 0), face));
}

// A size imposed smaller than the face (a compositor's maximise below its panel): the face
// scrolls inside it, and is whole again once the window is.
TEST_F(FixedSizeDialogTest, ImposedSizeSmallerThanTheFaceScrollsIt) {
  Start();
  const QSize face = dialog->Face().size();
  QWidget& save = dialog->Controls()[main_dialog::kSave];
  save.setFocus();
  dialog->windowHandle()->resize(face - QSize(40, 32));
  QCoreApplication::processEvents();

  ASSERT_EQ(dialog->size(), face - QSize(40, 32));
  ASSERT_TRUE(dialog->Scrolls());
  EXPECT_EQ(dialog->Face().size(), face) << "the controls keep their places on it";
  EXPECT_TRUE(save.hasFocus()) << "moving the face keeps the focus";

  dialog->windowHandle()->resize(face);
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog->Scrolls());
  EXPECT_EQ(dialog->Face().geometry(), QRect(QPoint(0, 0), face));
}

}  // namespace
}  // namespace kmr4150::test
