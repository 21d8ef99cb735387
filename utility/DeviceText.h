#pragma once

#include <QByteArray>
#include <QString>
#include <span>

namespace kmr4150 {

// A text the device left in a caller's buffer: up to its first NUL, and never past the
// buffer's end when there is none. Single-byte texts are UTF-8.
QString DeviceText(std::span<const char> buffer);
QString DeviceText(std::span<const char16_t> buffer);

// A text as the device takes single-byte text: UTF-8.
QByteArray ToDeviceText(const QString& text);

}  // namespace kmr4150
