#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kmr4150 {

// The address in a dotted decimal text as the device reports it, first number in the most
// significant byte. Read like "%d.%d.%d.%d": blanks and a sign before each number are
// taken, reading stops at the first part that does not fit, a missing part counts as 0,
// and each number is taken as its low 8 bits (300 is 44), however long it is.
std::uint32_t ParseDottedAddress(std::string_view text);

// The address as the device takes it: "%d.%d.%d.%d", first number the most significant byte.
QByteArray FormatDottedAddress(std::uint32_t address);

// A port number typed by the user: a whole decimal number from 0 to 65535, blanks around it
// allowed; anything else is none.
std::optional<std::int32_t> ParsePortNumber(const QString& text);

}  // namespace kmr4150
