#include "ScreenFit.h"

namespace kmr4150 {

ScreenFit ScreenFit::For(QSize face, QSize room, int scrollBarExtent) {
  bool across = face.width() > room.width();
  bool down = face.height() > room.height();
  // A scroll bar along one side takes room from the other, which may then need one too.
  if (down && !across) across = face.width() + scrollBarExtent > room.width();
  if (across && !down) down = face.height() + scrollBarExtent > room.height();
  if (!across && !down) return {face, false};
  const QSize wanted(face.width() + (down ? scrollBarExtent : 0),
                     face.height() + (across ? scrollBarExtent : 0));
  return {wanted.boundedTo(room), true};
}

}  // namespace kmr4150
