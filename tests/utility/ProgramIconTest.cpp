#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "resources/ProgramResources.h"

namespace kmr4150::test {
namespace {

// The window icon is drawn from the SVG compiled into the program (the one the desktop entry
// names): a resource that failed to link in leaves an empty icon.
TEST(ProgramIconTest, IsDrawnFromTheProgramSvgAtEachSize) {
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  // A window system takes the icon at the sizes it offers.
  EXPECT_EQ(
      icon.availableSizes(),
      (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
  for (const int side : {16, 32, 64, 256}) {
    SCOPED_TRACE(side);
    const QImage image = icon.pixmap(side, side).toImage();
    ASSERT_EQ(image.size(), QSize(side, side));
    EXPECT_EQ(image.pixelColor(side / 2, side / 2), QColor(0x1e, 0x1e, 0x1e));  // the MCU
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // outside the board's rounded corner
  }
}

}  // namespace
}  // namespace kmr4150::test
