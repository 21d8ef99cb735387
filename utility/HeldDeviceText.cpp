#include "HeldDeviceText.h"

#include <QByteArrayView>

#include "DeviceText.h"
#include "InputLimit.h"

namespace kmr4150 {
namespace {

bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// bytes cut at max; when they are UTF-8, at the start of the character that would be split.
// Bytes that are not UTF-8 are some other single-byte text, cut at any byte.
QByteArray CutBytes(const QByteArray& bytes, qsizetype max) {
  if (bytes.size() <= max) return bytes;
  qsizetype end = max;
  if (QByteArrayView(bytes).isValidUtf8()) {
    while (end > 0 && IsUtf8Continuation(bytes[end])) --end;
  }
  return bytes.left(end);
}

}  // namespace

void HeldDeviceText::Hold(const QString& shown, const QByteArray& bytes) {
  shown_ = shown;
  sent_ = bytes;
}

void HeldDeviceText::Hold(const QString& shown, const QString& units) {
  shown_ = shown;
  sent_ = units;
}

QByteArray HeldDeviceText::Bytes(const QString& text, qsizetype maxBytes) const {
  const auto* sent = std::get_if<QByteArray>(&sent_);
  return CutBytes(sent != nullptr && text == shown_ ? *sent : ToDeviceText(text), maxBytes);
}

QString HeldDeviceText::Wide(const QString& text, qsizetype maxUnits) const {
  const auto* sent = std::get_if<QString>(&sent_);
  return FitAtEnd(sent != nullptr && text == shown_ ? *sent : text,
                  {maxUnits, TextUnit::kUtf16Unit});
}

}  // namespace kmr4150
