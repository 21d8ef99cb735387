#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "AboutDlg.h"
#include "DialogControls.h"

namespace kmr4150::test {
namespace {

// Each line of the About box shows whole, within the box and clear of its button, in the
// dialog's font and in larger ones a desktop may give.
TEST(AboutBoxTest, EveryLineFitsItsLabelAndTheBoxAtTheDialogFontAndAtLargerOnes) {
  QFont larger = QApplication::font();
  struct Case {
    const char* name;
    QFont font;
  };
  const Case cases[] = {
      {"dialog font", DialogControls::DialogFont()},
      {"12 pt",
       [&] {
         larger.setPointSize(12);
         return larger;
       }()},
      {"14 pt",
       [&] {
         larger.setPointSize(14);
         return larger;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget owner;
    owner.setFont(c.font);
    CAboutDlg about(&owner);
    const QRect face(QPoint(0, 0), about.Face().size());
    EXPECT_TRUE(QRect(QPoint(0, 0), about.size()).contains(about.Face().geometry()));
    const auto* ok = about.Face().findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(face.contains(ok->geometry()));
    int lines = 0;
    for (const QLabel* label : about.Face().findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;  // the icon
      ++lines;
      SCOPED_TRACE(label->text().toStdString());
      EXPECT_GE(label->width(), label->sizeHint().width());
      EXPECT_TRUE(face.contains(label->geometry()));
      EXPECT_FALSE(label->geometry().intersects(ok->geometry()));
    }
    EXPECT_EQ(lines, 2);
  }
}

}  // namespace
}  // namespace kmr4150::test
