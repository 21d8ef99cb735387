#include "InputLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QValidator>
#include <algorithm>

namespace kmr4150 {
namespace {

constexpr char16_t kLastOneByteChar = 0x7F;
constexpr char16_t kLastTwoByteChar = 0x7FF;
constexpr qsizetype kSurrogatePairUtf8Bytes = 4;
constexpr qsizetype kOtherUtf8Bytes = 3;  // the rest of the basic plane, and U+FFFD

bool IsPairAt(const QString& text, qsizetype index) {
  return index >= 0 && index + 1 < text.size() && text[index].isHighSurrogate() &&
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

// The limiter of a field, if it has one.
template <class Limiter>
Limiter* LimiterOf(QObject& edit) {
  for (QObject* child : edit.children()) {
    if (auto* limiter = dynamic_cast<Limiter*>(child)) return limiter;
  }
  return nullptr;
}

// What both limiters share: the switch that lets the program set a text whole.
struct LimitLift {
  bool lifted = false;
};

// Cuts what is put into a line edit down to the limit, before the edit shows it.
class LineEditLimiter final : public QValidator, public LimitLift {
 public:
  LineEditLimiter(QLineEdit& edit, TextLimit limit)
      : QValidator(&edit), limit_(limit), before_(edit.text()) {
    connect(&edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
  }

  void SetLimit(TextLimit limit) { limit_ = limit; }

  State validate(QString& input, int& pos) const override {
    if (lifted) return Acceptable;
    if (const auto excess = Excess(input, Insertion(before_, input), limit_)) {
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
  QString before_;  // the text before the change being validated
};

// Cuts what is put into a multi-line edit down to the limit, after every change of its text.
class PlainTextLimiter final : public QObject, public LimitLift {
 public:
  PlainTextLimiter(QPlainTextEdit& edit, TextLimit limit)
      : QObject(&edit), edit_(edit), limit_(limit), before_(edit.toPlainText()) {
    connect(&edit, &QPlainTextEdit::textChanged, this, &PlainTextLimiter::OnTextChanged);
  }

  void SetLimit(TextLimit limit) { limit_ = limit; }

 private:
  void OnTextChanged() {
    const QString text = edit_.toPlainText();
    if (!lifted) {
      if (const auto excess = Excess(text, Insertion(before_, text), limit_)) {
        QTextCursor cursor(edit_.document());
        cursor.setPosition(static_cast<int>(excess->from));
        cursor.setPosition(static_cast<int>(excess->to), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();  // a change of its own, which comes back here
        return;
      }
    }
    before_ = text;
  }

  QPlainTextEdit& edit_;
  TextLimit limit_;
  QString before_;  // the text before the change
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

TextRange Insertion(const QString& before, const QString& after) {
  const qsizetype shorter = std::min(before.size(), after.size());
  qsizetype from = 0;
  while (from < shorter && before[from] == after[from]) ++from;
  qsizetype common = 0;  // at the end
  while (common < shorter - from &&
         before[before.size() - 1 - common] == after[after.size() - 1 - common]) {
    ++common;
  }
  qsizetype to = after.size() - common;
  if (from == to) return {from, to};  // nothing put in
  if (IsPairAt(after, from - 1)) --from;
  if (IsPairAt(after, to - 1)) ++to;
  return {from, to};
}

std::optional<TextRange> Excess(const QString& text, TextRange inserted, TextLimit limit) {
  qsizetype over = TextSize(text, limit.unit) - limit.max;
  if (over <= 0 || inserted.from >= inserted.to) return std::nullopt;
  qsizetype from = inserted.to;
  while (from > inserted.from && over > 0) {
    const Character character = CharacterBefore(text, from, limit.unit);
    from -= character.length;
    over -= character.size;
  }
  return TextRange{from, inserted.to};
}

QString FitAtEnd(const QString& text, TextLimit limit) {
  const auto excess = Excess(text, {0, text.size()}, limit);
  return excess ? text.left(excess->from) : text;
}

void SetInputLimit(QLineEdit& edit, TextLimit limit) {
  if (auto* limiter = LimiterOf<LineEditLimiter>(edit)) {
    limiter->SetLimit(limit);
    return;
  }
  edit.setValidator(new LineEditLimiter(edit, limit));
}

void SetInputLimit(QPlainTextEdit& edit, TextLimit limit) {
  if (auto* limiter = LimiterOf<PlainTextLimiter>(edit)) {
    limiter->SetLimit(limit);
    return;
  }
  new PlainTextLimiter(edit, limit);
}

void WithLimitLifted(QWidget& edit, const std::function<void()>& change) {
  auto* lift = LimiterOf<LimitLift>(edit);
  if (lift != nullptr) lift->lifted = true;
  change();
  if (lift != nullptr) lift->lifted = false;
}

}  // namespace kmr4150
