/*
 * Joins four line edits into one 32-bit address, first field in the top byte. The fields' texts
 * are the only state: Address folds them together, SetAddress splits a number back into them, and
 * Text formats what Address returns. One validator shared by the fields bounds what they accept,
 * while the textEdited handler and the event filter move the focus between them through
 * FocusField.
 */
#include "IpAddressControl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace kmr4150 {
namespace {

constexpr int kDigitsPerField = 3;
constexpr int kLargestFieldValue = 255;
constexpr int kBitsPerField = 8;

// Up to three digits worth at most 255; a longer or larger number is refused as typed.
class FieldValidator final : public QValidator {
 public:
  using QValidator::QValidator;

  // Returning Invalid makes the line edit drop the change: typing 6 after "25" leaves "25", as 256
  // is over the limit. Empty is Acceptable so that a field can be cleared.
  State validate(QString& input, int&) const override {
    if (input.isEmpty()) return Acceptable;
    if (input.size() > kDigitsPerField) return Invalid;
    for (const QChar c : input) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
    }
    return input.toInt() <= kLargestFieldValue ? Acceptable : Invalid;
  }
};

}  // namespace

IpAddressControl::IpAddressControl(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(0);
  auto* validator = new FieldValidator(this);
  for (int index = 0; index < kFieldCount; ++index) {
    if (index > 0) {
      auto* dot = new QLabel(QStringLiteral("."), this);
      dot->setAlignment(Qt::AlignCenter);
      layout->addWidget(dot);
    }
    auto* field = new QLineEdit(this);
    field->setFrame(false);
    field->setAlignment(Qt::AlignCenter);
    field->setValidator(validator);
    field->setMinimumWidth(0);
    field->installEventFilter(this);
    // textEdited reports the user's edits but not setText, so SetAddress can fill in three-digit
    // numbers without moving the focus.
    connect(field, &QLineEdit::textEdited, this, [this, index](const QString& text) {
      if (text.size() == kDigitsPerField && index + 1 < kFieldCount) FocusField(index + 1, true);
    });
    layout->addWidget(field, 1);
    fields_[static_cast<std::size_t>(index)] = field;
  }
  setFocusProxy(fields_[0]);
}

// An index outside the four fields throws std::out_of_range, a negative one too, since the cast
// makes it huge.
QLineEdit& IpAddressControl::Field(int index) const {
  return *fields_.at(static_cast<std::size_t>(index));
}

void IpAddressControl::SetAccessibleName(const QString& name) {
  setAccessibleName(name);
  for (int index = 0; index < kFieldCount; ++index) {
    Field(index).setAccessibleName(
        QStringLiteral("%1, part %2 of %3").arg(name).arg(index + 1).arg(kFieldCount));
  }
}

std::uint32_t IpAddressControl::Address() const {
  std::uint32_t address = 0;
  for (const QLineEdit* field : fields_) {
    // The validator lets nothing but 0 to 255 in; an empty field reads as 0.
    address = (address << kBitsPerField) | static_cast<std::uint32_t>(field->text().toUInt());
  }
  return address;
}

void IpAddressControl::SetAddress(std::uint32_t address) {
  // Runs from the last field because the lowest byte comes off first: 0xC0A8010A puts 10 in the
  // last field and leaves 0xC0A801.
  for (int index = kFieldCount - 1; index >= 0; --index) {
    Field(index).setText(QString::number(address & 0xFFu));
    address >>= kBitsPerField;
  }
}

// Going through Address normalises the fields: an empty one shows as 0 and "007" as 7.
QString IpAddressControl::Text() const {
  const std::uint32_t address = Address();
  return QStringLiteral("%1.%2.%3.%4")
      .arg(address >> 24)
      .arg((address >> 16) & 0xFFu)
      .arg((address >> 8) & 0xFFu)
      .arg(address & 0xFFu);
}

int IpAddressControl::IndexOf(const QObject* field) const {
  for (int index = 0; index < kFieldCount; ++index) {
    if (fields_[static_cast<std::size_t>(index)] == field) return index;
  }
  return -1;
}

// Selecting all lets the next digit replace the old number; otherwise the cursor goes to the end,
// also when Right enters the next field.
void IpAddressControl::FocusField(int index, bool selectAll) {
  QLineEdit& field = Field(index);
  field.setFocus(Qt::OtherFocusReason);
  if (selectAll) {
    field.selectAll();
  } else {
    field.setCursorPosition(static_cast<int>(field.text().size()));
  }
}

bool IpAddressControl::eventFilter(QObject* watched, QEvent* event) {
  const int index = IndexOf(watched);
  if (index < 0 || event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const QLineEdit& field = Field(index);
  // With text selected, Backspace and the arrows stay with the field, to delete or collapse the
  // selection.
  const bool atStart = field.cursorPosition() == 0 && !field.hasSelectedText();
  const bool atEnd = field.cursorPosition() == field.text().size() && !field.hasSelectedText();
  if (key->text() == QLatin1String(".")) {
    if (index + 1 < kFieldCount && !field.text().isEmpty()) FocusField(index + 1, true);
    return true;  // a dot is never part of a field
  }
  // Backspace here only steps back; it deletes nothing in the field before.
  if ((key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Left) && atStart && index > 0) {
    FocusField(index - 1, false);
    return true;
  }
  if (key->key() == Qt::Key_Right && atEnd && index + 1 < kFieldCount) {
    FocusField(index + 1, false);
    return true;
  }
  return false;
}

}  // namespace kmr4150
