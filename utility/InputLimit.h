#pragma once

#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kmr4150 {

// The unit in which a text goes to the device, and so is counted against its limit.
enum class TextUnit {
  kUtf8Byte,   // single-byte text, sent as UTF-8
  kUtf16Unit,  // wide text
};

// The most that the command sending a field can send.
struct TextLimit {
  qsizetype max;
  TextUnit unit;
};

// The size of text in unit; an unpaired surrogate counts as the replacement character.
qsizetype TextSize(const QString& text, TextUnit unit);

// Positions [from, to) in a QString.
struct TextRange {
  qsizetype from;
  qsizetype to;
};

// The part of after that an edit of before put in: after less what the two have in common
// at their start and at their end, widened to whole characters (never half a surrogate pair).
TextRange Insertion(const QString& before, const QString& after);

// What to remove of text so that it fits limit, taken only from inserted (the part just put
// in): its last whole characters, or all of it when the text was already longer than limit
// before (a text set whole, or a narrower limit chosen since). Nothing when the text fits.
std::optional<TextRange> Excess(const QString& text, TextRange inserted, TextLimit limit);

// The longest start of text that fits limit, in whole characters.
QString FitAtEnd(const QString& text, TextLimit limit);

// Makes the field refuse what would take its text past limit: what is typed, pasted or set
// by the program is cut where it was put in. A text already longer stays as it is, and
// setting another limit cuts nothing.
void SetInputLimit(QLineEdit& edit, TextLimit limit);
void SetInputLimit(QPlainTextEdit& edit, TextLimit limit);

// Runs change, which sets the field's text, with the limit lifted: the text is shown whole,
// past the limit if need be, as what the device holds is.
void WithLimitLifted(QWidget& edit, const std::function<void()>& change);

}  // namespace kmr4150
