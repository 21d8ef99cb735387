#pragma once

#include <QSize>

namespace kmr4150 {

// How a face of a fixed size is shown in the room a screen leaves a window (its available area
// less the window's frame): whole in a window of its size where it fits, else scrolled inside
// a window no larger than the room, with a scroll bar only along a side that does not fit.
struct ScreenFit {
  QSize window;
  bool scrolls = false;

  // scrollBarExtent: the breadth a scroll bar takes from the window.
  static ScreenFit For(QSize face, QSize room, int scrollBarExtent);

  bool operator==(const ScreenFit&) const = default;
};

}  // namespace kmr4150
