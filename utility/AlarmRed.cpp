#include "AlarmRed.h"

#include <QEvent>
#include <QObject>
#include <QPalette>
#include <QWidget>
#include <cmath>

namespace kmr4150 {
namespace {

constexpr double kTextContrast = 4.5;

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

// Sets the field's text colour for its background whenever its palette changes.
class AlarmRedKeeper final : public QObject {
 public:
  explicit AlarmRedKeeper(QWidget& field) : QObject(&field), field_(field) {
    field.installEventFilter(this);
    Apply();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &field_ && event->type() == QEvent::PaletteChange) Apply();
    return false;
  }

 private:
  void Apply() {
    QPalette palette = field_.palette();
    const QColor red = AlarmRed(palette.color(field_.backgroundRole()));
    // Setting it changes the palette again: only a change of colour is set.
    if (palette.color(QPalette::Text) == red) return;
    palette.setColor(QPalette::Text, red);
    field_.setPalette(palette);
  }

  QWidget& field_;
};

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
  const double a = Luminance(first);
  const double b = Luminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor AlarmRed(const QColor& background) {
  // Black and white are 4.5:1 from every colour on their side of this luminance, so a red
  // between pure red and one of them always reaches it.
  const bool light = ContrastRatio(background, Qt::black) >= ContrastRatio(background, Qt::white);
  QColor red(255, 0, 0);
  const int step = light ? -1 : 1;
  for (int lightness = 127; ContrastRatio(red, background) < kTextContrast; lightness += step) {
    red = QColor::fromHsl(0, 255, lightness).toRgb();
  }
  return red;
}

void KeepAlarmRed(QWidget& field) { new AlarmRedKeeper(field); }

}  // namespace kmr4150
