#include "DeviceText.h"

#include <algorithm>

namespace kmr4150 {
namespace {

template <class Char>
qsizetype LengthBeforeNul(std::span<const Char> buffer) {
  return std::find(buffer.begin(), buffer.end(), Char{}) - buffer.begin();
}

}  // namespace

QString DeviceText(std::span<const char> buffer) {
  return QString::fromUtf8(buffer.data(), LengthBeforeNul(buffer));
}

QString DeviceText(std::span<const char16_t> buffer) {
  return QString::fromUtf16(buffer.data(), LengthBeforeNul(buffer));
}

QByteArray ToDeviceText(const QString& text) { return text.toUtf8(); }

}  // namespace kmr4150
