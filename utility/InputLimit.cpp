#include "InputLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QValidator>

namespace kmr4150 {
namespace {

constexpr char16_t kLastOneByteChar = 0x7F;
constexpr char16_t kLastTwoByteChar = 0x7FF;
constexpr qsizetype kSurrogatePairUtf8Bytes = 4;
constexpr qsizetype kOtherUtf8Bytes = 3;  // the rest of the basic plane, and U+FFFD

bool IsPairAt(const QString& text, qsizetype index) {
  return index + 1 < text.size() && text[index].isHighSurrogate() &&
         text[index + 1].isLowSurrogate();
}

// Length in UTF-16 units of the character that starts at index, and its size in unit.
struct Character {
  qsizetype length;
  qsizetype size;
};

Character CharacterAt(const QString& text, qsizetype index, TextUnit unit) {
  if (IsPairAt(text, index)) {
    return {2, unit == TextUnit::kUtf16Unit ? 2 : kSurrogatePairUtf8Bytes};
  }
  if (unit == TextUnit::kUtf16Unit) return {1, 1};
  const char16_t c = text[index].unicode();
  return {1, c <= kLastOneByteChar ? 1 : c <= kLastTwoByteChar ? 2 : kOtherUtf8Bytes};
}

// The character that ends just before end.
Character CharacterBefore(const QString& text, qsizetype end, TextUnit unit) {
  if (end >= 2 && IsPairAt(text, end - 2)) return CharacterAt(text, end - 2, unit);
  return CharacterAt(text, end - 1, unit);
}

// Cuts what a user types or pastes, and what the program sets, down to the limit.
class LimitValidator final : public QValidator {
 public:
  LimitValidator(TextLimit limit, QObject* parent) : QValidator(parent), limit_(limit) {}

  State validate(QString& input, int& pos) const override {
    if (const auto excess = Excess(input, pos, limit_)) {
      const qsizetype removed = excess->to - excess->from;
      input.remove(excess->from, removed);
      if (pos >= excess->to) {
        pos -= static_cast<int>(removed);
      } else if (pos > excess->from) {
        pos = static_cast<int>(excess->from);
      }
    }
    return Acceptable;
  }

 private:
  TextLimit limit_;
};

// Keeps a multi-line edit within its limit after every change of its text.
class PlainTextLimiter final : public QObject {
 public:
  PlainTextLimiter(QPlainTextEdit& edit, TextLimit limit)
      : QObject(&edit), edit_(edit), limit_(limit) {
    connect(edit.document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { changeEnd_ = position + added; });
    connect(&edit, &QPlainTextEdit::textChanged, this, [this] { Cut(changeEnd_); });
  }

  void SetLimit(TextLimit limit) {
    limit_ = limit;
    Cut(edit_.document()->characterCount());
  }

 private:
  void Cut(qsizetype end) {
    const QString text = edit_.toPlainText();
    const auto excess = Excess(text, std::min(end, text.size()), limit_);
    if (!excess) return;
    QTextCursor cursor(edit_.document());
    cursor.setPosition(static_cast<int>(excess->from));
    cursor.setPosition(static_cast<int>(excess->to), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }

  QPlainTextEdit& edit_;
  TextLimit limit_;
  qsizetype changeEnd_ = 0;
};

}  // namespace

qsizetype TextSize(const QString& text, TextUnit unit) {
  if (unit == TextUnit::kUtf16Unit) return text.size();
  qsizetype size = 0;
  for (qsizetype index = 0; index < text.size();) {
    const Character character = CharacterAt(text, index, unit);
    size += character.size;
    index += character.length;
  }
  return size;
}

std::optional<TextRange> Excess(const QString& text, qsizetype end, TextLimit limit) {
  qsizetype over = TextSize(text, limit.unit) - limit.max;
  if (over <= 0) return std::nullopt;
  qsizetype from = end;
  while (from > 0 && over > 0) {
    const Character character = CharacterBefore(text, from, limit.unit);
    from -= character.length;
    over -= character.size;
  }
  if (over <= 0) return TextRange{from, end};
  // What was put in is not enough: keep what fits from the start.
  qsizetype kept = 0;
  qsizetype keptSize = 0;
  while (kept < text.size()) {
    const Character character = CharacterAt(text, kept, limit.unit);
    if (keptSize + character.size > limit.max) break;
    keptSize += character.size;
    kept += character.length;
  }
  return TextRange{kept, text.size()};
}

void SetInputLimit(QLineEdit& edit, TextLimit limit) {
  delete dynamic_cast<const LimitValidator*>(edit.validator());
  edit.setValidator(new LimitValidator(limit, &edit));
  // The text there is cut at its end, as the validator cuts a text the program sets.
  QString text = edit.text();
  if (const auto excess = Excess(text, text.size(), limit)) {
    edit.setText(text.remove(excess->from, excess->to - excess->from));
  }
}

void SetInputLimit(QPlainTextEdit& edit, TextLimit limit) {
  for (QObject* child : edit.children()) {
    if (auto* limiter = dynamic_cast<PlainTextLimiter*>(child)) {
      limiter->SetLimit(limit);
      return;
    }
  }
  (new PlainTextLimiter(edit, limit))->SetLimit(limit);
}

}  // namespace kmr4150
