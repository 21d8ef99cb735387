// Conversion between the board's UTF-8 texts and the 16-bit texts of the
// Unicode SMS functions. Invalid input becomes U+FFFD rather than failing.
#pragma once

#include <string>
#include <string_view>

namespace kmr4150::board {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace kmr4150::board
