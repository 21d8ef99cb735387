#pragma once

#include <optional>
#include <string>

namespace kmr4150::mcu {

// Converts a zero-terminated UTF-16 text to UTF-8, the encoding file names take here.
// Empty when the text holds an unpaired surrogate, which no UTF-8 name can stand for.
std::optional<std::string> Utf16ToUtf8(const char16_t* text);

}  // namespace kmr4150::mcu
