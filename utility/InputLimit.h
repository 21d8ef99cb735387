#pragma once

#include <QString>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace kmr4150 {

// The unit in which a text goes to the device, and so is counted against its limit.
enum class TextUnit {
  kUtf8Byte,   // single-byte text, sent as UTF-8
  kUtf16Unit,  // wide text
};

// The most an editable field takes: what the command that sends it can send, so that what
// the user sees is what the device gets.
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

// What to remove so that text fits limit, in whole characters (never half a surrogate pair,
// so never part of a UTF-8 sequence): the last characters before end, where an insertion
// ended; if those are not enough, everything after the longest part from the start that fits.
// Nothing when the text fits.
std::optional<TextRange> Excess(const QString& text, qsizetype end, TextLimit limit);

// Makes the field refuse what exceeds limit: typed or pasted text is cut where it was put
// in, a text set by the program at its end. Setting another limit cuts the current text.
void SetInputLimit(QLineEdit& edit, TextLimit limit);
void SetInputLimit(QPlainTextEdit& edit, TextLimit limit);

}  // namespace kmr4150
