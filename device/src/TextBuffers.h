// Moving texts across the C interface: into the caller's buffers (always
// NUL-terminated, cut to fit) and out of the caller's pointer-and-length pairs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kmr4150::board {

// False (buffer untouched) for a null buffer or a size below 1.
bool CopyToBuffer(std::string_view text, char* buffer, std::int32_t size);
// Never splits a surrogate pair at the cut.
bool CopyToBuffer(std::u16string_view text, char16_t* buffer, std::int32_t size);

// The text of length units at text; nullopt for a negative length or a null
// pointer with a non-zero length.
std::optional<std::string> TakeText(const char* text, std::int32_t length);
std::optional<std::u16string> TakeText(const char16_t* text, std::int32_t length);

}  // namespace kmr4150::board
