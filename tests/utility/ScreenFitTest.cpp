/*
 * Checks, from a table of room sizes, the window size ScreenFit::For picks for a fixed face and
 * whether that window scrolls.
 */
#include <gtest/gtest.h>

#include "ScreenFit.h"

namespace kmr4150::test {
namespace {

constexpr int kBar = 14;
const QSize kFace(846, 529);

TEST(ScreenFitTest, ScrollsOnlyWhereTheRoomIsShortAndBoundsTheWindowByIt) {
  struct Case {
    const char* room_is;
    QSize room;
    ScreenFit fit;
  };
  // Being short in one direction adds a bar's 14 pixels to the other, capped by the room: at 1000
  // × 480 the width becomes 846 + 14 = 860, but at 855 × 480 it stops at 855. A room of exactly
  // the face's size needs no scrolling.
  const Case cases[] = {
      {"larger", QSize(1280, 800), {kFace, false}},
      {"the face's own size", kFace, {kFace, false}},
      {"short of height, wide enough for a bar", QSize(1000, 480), {QSize(860, 480), true}},
      {"short of height, too narrow for a bar", QSize(855, 480), {QSize(855, 480), true}},
      {"short of width, high enough for a bar", QSize(800, 600), {QSize(800, 543), true}},
      {"short of width, too low for a bar", QSize(800, 540), {QSize(800, 540), true}},
      {"short both ways", QSize(640, 400), {QSize(640, 400), true}},
      {"a pixel short of width", QSize(845, 800), {QSize(845, 543), true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room_is);
    const ScreenFit fit = ScreenFit::For(kFace, c.room, kBar);
    EXPECT_EQ(fit.window, c.fit.window);
    EXPECT_EQ(fit.scrolls, c.fit.scrolls);
    // boundedTo takes the smaller width and height, so equality means neither exceeds the room.
    EXPECT_EQ(fit.window.boundedTo(c.room), fit.window) << "the window outgrows the room";
  }
}

}  // namespace
}  // namespace kmr4150::test
