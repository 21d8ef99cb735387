#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QImage>

#include "GroupFrame.h"
#include "UtilityFixture.h"

namespace kmr4150::test {
namespace {

// The frame's top edge runs through the middle of the title line and breaks for the title;
// without a title it runs unbroken.
TEST(GroupFrameTest, DrawsTheTitleOverTheTopEdgeOfTheFrame) {
  GroupFrame frame(QStringLiteral("WWAN"), nullptr);
  frame.resize(160, 60);
  const QFontMetrics metrics(frame.font());
  const int edge = metrics.height() / 2;
  const QRgb window = frame.palette().color(QPalette::Window).rgb();
  const QRgb line = frame.palette().color(QPalette::Dark).rgb();
  const int gapX = metrics.averageCharWidth() + 1;  // between the edge's start and the text

  const QImage titled = frame.grab().toImage();
  EXPECT_EQ(titled.pixel(150, edge), line);
  EXPECT_EQ(titled.pixel(gapX, edge), window);
  int textPixels = 0;
  const int textEnd = metrics.averageCharWidth() * 3 / 2 + metrics.horizontalAdvance("WWAN");
  for (int y = 0; y < metrics.height(); ++y) {
    for (int x = gapX; x < textEnd; ++x) textPixels += titled.pixel(x, y) != window;
  }
  EXPECT_GT(textPixels, 20);

  frame.SetTitle({});
  EXPECT_EQ(frame.grab().toImage().pixel(gapX, edge), line);
}

// Drawing every page loads no image format plugin: Qt's own group box would, to draw its
// frame, at a cost of a few hundred kilobytes.
class GroupFrameMemoryTest : public UtilityFixture {};

bool ImagePluginLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
  return maps.readAll().contains("/imageformats/");
}

TEST_F(GroupFrameMemoryTest, DrawingEveryPageLoadsNoImagePlugin) {
  // ctest runs each test in a process of its own; run together, an earlier test (Qt's own
  // "About Qt" box) may have loaded one.
  if (ImagePluginLoaded()) GTEST_SKIP() << "an image plugin was loaded before this test";
  StartAndLetConfig1Finish();
  for (int tab = 0; tab < dialog->PageCount(); ++tab) {
    SelectTab(tab);
    ASSERT_FALSE(dialog->grab().isNull());
  }
  EXPECT_FALSE(ImagePluginLoaded());
}

}  // namespace
}  // namespace kmr4150::test
