#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace kmr4150 {

// A port number typed by the user: a whole decimal number from 0 to 65535, blanks around it
// allowed; anything else is none.
std::optional<std::int32_t> ParsePortNumber(const QString& text);

}  // namespace kmr4150
