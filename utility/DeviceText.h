#pragma once

#include <QByteArray>
#include <QString>
#include <span>

namespace kmr4150 {

// A text the device left in a caller's buffer: up to its first NUL, and never past the
// buffer's end when there is none.
// Single-byte text as the device's bytes, and as shown: UTF-8, a byte that is no valid UTF-8
// shown as the replacement character.
QByteArray DeviceBytes(std::span<const char> buffer);
QString DeviceText(std::span<const char> buffer);
// Wide text, unit for unit: no byte-order mark is taken away, no unpaired surrogate replaced.
QString DeviceText(std::span<const char16_t> buffer);

// A text as the device takes single-byte text: UTF-8.
QByteArray ToDeviceText(const QString& text);

}  // namespace kmr4150
