#pragma once

#include <QColor>

class QWidget;

namespace kmr4150 {

// The contrast ratio of two colours by their relative luminance (WCAG 2), from 1 to 21.
double ContrastRatio(const QColor& first, const QColor& second);

// The red of an alarm's text on background, readable there at 4.5:1 at least: pure red made
// darker on a light field and lighter on a dark one, as little as that takes.
QColor AlarmRed(const QColor& background);

// Shows field's text in the alarm red for its background, now and whenever its palette changes
// (the desktop's light or dark palette).
void KeepAlarmRed(QWidget& field);

}  // namespace kmr4150
