#include <gtest/gtest.h>

#include "TallTabBar.h"

namespace kmr4150 {
namespace {

// Tabs added before and after the height is set are all taller by the extra pixels, and only
// taller: their widths stay what the style makes them.
TEST(TallTabBarTest, MakesEveryTabTallerByTheExtraPixels) {
  QTabBar plain;
  TallTabBar tall;
  // As the tab control has them: tabs as wide as their text, not stretched over the bar.
  plain.setExpanding(false);
  tall.setExpanding(false);
  for (const char* title : {"Config 1", "G-Sensor"}) {
    plain.addTab(title);
    tall.addTab(title);
  }
  tall.SetExtraHeight(20);
  plain.addTab("Event");
  tall.addTab("Event");
  for (int index = 0; index < plain.count(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(tall.tabRect(index).size(), plain.tabRect(index).size() + QSize(0, 20));
  }
  EXPECT_EQ(tall.height(), plain.sizeHint().height() + 20);
}

}  // namespace
}  // namespace kmr4150
