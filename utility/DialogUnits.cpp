#include "DialogUnits.h"

#include <QFontMetrics>

namespace kmr4150 {
namespace {

// Rounds units * base / divisor to the nearest integer, as a dialog manager does.
int Scale(int units, int base, int divisor) {
  const long long product = static_cast<long long>(units) * base;
  const long long half = divisor / 2;
  return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The average width over the 52 letters, rounded, is the horizontal base unit.
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseX_ = (letters / 26 + 1) / 2;
  baseY_ = metrics.height();
}

int DialogUnits::ToPixelsX(int units) const { return Scale(units, baseX_, 4); }
int DialogUnits::ToPixelsY(int units) const { return Scale(units, baseY_, 8); }

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const {
  return {ToPixelsX(x), ToPixelsY(y), ToPixelsX(cx), ToPixelsY(cy)};
}

QSize DialogUnits::ToPixels(int cx, int cy) const { return {ToPixelsX(cx), ToPixelsY(cy)}; }

}  // namespace kmr4150
