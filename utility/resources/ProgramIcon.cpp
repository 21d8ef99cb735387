#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "ProgramResources.h"

namespace kmr4150 {

// The same SVG the desktop entry names. Rendered through Qt SVG directly rather than through its
// icon plugin, so the link to Qt SVG (and the package dependency computed from it) is explicit.
QIcon ProgramIcon() {
  QSvgRenderer renderer(QStringLiteral(":/kmr4150-utility.svg"));
  QIcon icon;
  for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace kmr4150
