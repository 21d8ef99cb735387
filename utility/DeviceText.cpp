/*
 * Reads text out of fixed-size device buffers and writes it back as bytes, with both buffer widths
 * cut by one shared search for NUL.
 */
#include "DeviceText.h"

#include <QStringView>
#include <algorithm>

namespace kmr4150 {
namespace {

template <class Char>
qsizetype LengthBeforeNul(std::span<const Char> buffer) {
  // For 'O', 'K', NUL, 'x' this is 2.
  return std::find(buffer.begin(), buffer.end(), Char{}) - buffer.begin();
}

}  // namespace

QByteArray DeviceBytes(std::span<const char> buffer) {
  return QByteArray(buffer.data(), LengthBeforeNul(buffer));
}

QString DeviceText(std::span<const char> buffer) {
  return QString::fromUtf8(buffer.data(), LengthBeforeNul(buffer));
}

QString DeviceText(std::span<const char16_t> buffer) {
  return QStringView(buffer.data(), LengthBeforeNul(buffer)).toString();
}

QByteArray ToDeviceText(const QString& text) { return text.toUtf8(); }

}  // namespace kmr4150
