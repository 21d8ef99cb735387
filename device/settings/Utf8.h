// Well-formed UTF-8, as JSON texts and terminals take it: a board's texts need not be.
#pragma once

#include <cstddef>
#include <string_view>

namespace kmr4150::settings {

// The length of the well-formed UTF-8 sequence that text starts with, or 0 when it starts with
// an ill-formed one (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF,
// a sequence cut short). text must not be empty.
std::size_t Utf8SequenceLength(std::string_view text);

bool IsUtf8(std::string_view text);

}  // namespace kmr4150::settings
