/*
 * Checks the contrast formula against known ratios, then uses that same formula to judge the reds
 * AlarmRed picks for light and dark backgrounds. The last test repaints a line edit to see that
 * KeepAlarmRed follows later palette changes.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPalette>

#include "AlarmRed.h"

namespace kmr4150::test {
namespace {

TEST(AlarmRedTest, ContrastRatioFollowsRelativeLuminance) {
  // White has luminance 1 and black 0, so (1 + 0.05) / (0 + 0.05) gives 21.
  EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
  // The figures of the pure red this replaces: 4.0:1 on white, 3.8:1 on a dark field.
  EXPECT_NEAR(ContrastRatio(QColor(255, 0, 0), Qt::white), 4.0, 0.01);
  EXPECT_NEAR(ContrastRatio(QColor(255, 0, 0), QColor(0x25, 0x25, 0x25)), 3.8, 0.05);
}

TEST(AlarmRedTest, ReadsAtFourAndAHalfToOneOnLightAndDarkFieldsAndStaysRed) {
  struct Case {
    const char* name;
    QColor background;
    bool darker;  // than pure red
  };
  const Case cases[] = {
      {"white", Qt::white, true},
      {"light grey", QColor(0xef, 0xef, 0xef), true},
      {"mid grey", QColor(0x80, 0x80, 0x80), true},
      {"dark field", QColor(0x25, 0x25, 0x25), false},
      {"dark grey", QColor(0x3c, 0x3c, 0x3c), false},
      {"dark base", QColor(0x2a, 0x2a, 0x2a), false},
      {"black", Qt::black, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QColor red = AlarmRed(c.background);
    EXPECT_GE(ContrastRatio(red, c.background), 4.5) << red.name().toStdString();
    // Hue and saturation stay those of pure red, so lightness is all that may differ.
    EXPECT_EQ(red.hslHue(), 0) << red.name().toStdString();
    EXPECT_EQ(red.hslSaturation(), 255) << red.name().toStdString();
    // Unchanged pure red is exempt: black takes it as it is, so there is no shift to check.
    if (red != QColor(255, 0, 0)) {
      EXPECT_EQ(red.lightness() < 128, c.darker) << red.name().toStdString();
    }
  }
  // Pure red where it already reads.
  EXPECT_EQ(AlarmRed(Qt::black), QColor(255, 0, 0));
}

TEST(AlarmRedTest, AFieldKeepsItsRedReadableAsItsPaletteTurnsDarkAndLightAgain) {
  QLineEdit field;
  QPalette light = field.palette();
  light.setColor(QPalette::Base, Qt::white);
  field.setPalette(light);
  KeepAlarmRed(field);
  // White comes second because a red lightened for the dark base would fall below 4.5 on white if
  // it were kept.
  for (const QColor base : {QColor(0x2a, 0x2a, 0x2a), QColor(Qt::white)}) {
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, base);
    field.setPalette(palette);
    const QColor text = field.palette().color(QPalette::Text);
    EXPECT_GE(ContrastRatio(text, base), 4.5) << base.name().toStdString();
    EXPECT_EQ(text.hslHue(), 0);
  }
}

}  // namespace
}  // namespace kmr4150::test
