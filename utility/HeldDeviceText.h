#pragma once

#include <QByteArray>
#include <QString>
#include <variant>

namespace kmr4150 {

// What the device sent for the text of an editable field, kept with the text the field showed
// then. While the field still shows that text, the device's own bytes or units go back, so a
// text the user did not edit is written as it was read: also one that is no valid UTF-8, or
// that the field shows otherwise. An edited text goes as UTF-8 or UTF-16. Either way it is cut
// at its end to what the command sends, never inside a character.
class HeldDeviceText {
 public:
  // The field was filled with single-byte text sent as bytes, or with wide text sent as units,
  // and shows it as shown.
  void Hold(const QString& shown, const QByteArray& bytes);
  void Hold(const QString& shown, const QString& units);

  // The single-byte text to send for text, the field's text now: at most maxBytes bytes.
  QByteArray Bytes(const QString& text, qsizetype maxBytes) const;
  // The wide text to send for text: at most maxUnits 16-bit units.
  QString Wide(const QString& text, qsizetype maxUnits) const;

 private:
  QString shown_;
  std::variant<std::monostate, QByteArray, QString> sent_;
};

}  // namespace kmr4150
