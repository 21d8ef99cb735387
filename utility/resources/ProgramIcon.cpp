#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "ProgramResources.h"

namespace kmr4150 {
namespace {

// Draws the icon from the SVG at the size asked for, when asked: a window icon held as
// pixmaps of every size up to 256 would keep some 350 KiB for pictures that are rarely drawn.
class ProgramIconEngine : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    // The same SVG the desktop entry names. Rendered through Qt SVG directly rather than
    // through its icon plugin, so the link to Qt SVG (and the package dependency computed from
    // it) is explicit.
    QSvgRenderer(QStringLiteral(":/kmr4150-utility.svg")).render(painter, rect);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, pixmap.rect(), mode, state);
    return pixmap;
  }

  // The sizes a window system takes the icon in.
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) sizes.append(QSize(side, side));
    return sizes;
  }

  QIconEngine* clone() const override { return new ProgramIconEngine; }
};

}  // namespace

QIcon ProgramIcon() { return QIcon(new ProgramIconEngine); }

}  // namespace kmr4150
