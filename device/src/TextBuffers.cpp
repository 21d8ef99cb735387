/*
 * The templates Copy and Take hold the rules for both character types, and the public overloads
 * only choose between char and char16_t.
 */
#include "TextBuffers.h"

#include <algorithm>

namespace kmr4150::board {
namespace {

template <typename Char>
bool Copy(std::basic_string_view<Char> text, Char* buffer, std::int32_t size) {
  if (buffer == nullptr || size < 1) return false;
  // One unit is kept back for the terminator: a size of 5 takes at most 4.
  std::size_t count = std::min(text.size(), static_cast<std::size_t>(size) - 1);
  if constexpr (sizeof(Char) == 2) {
    // With size 3, a letter followed by a pair would keep the letter and half the pair; count
    // drops from 2 to 1.
    const bool cutsPair =
        count > 0 && count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF;
    if (cutsPair) --count;
  }
  std::copy_n(text.data(), count, buffer);
  buffer[count] = Char{};
  return true;
}

template <typename Char>
std::optional<std::basic_string<Char>> Take(const Char* text, std::int32_t length) {
  if (length < 0 || (text == nullptr && length > 0)) return std::nullopt;
  // Answered before text is used, since a null pointer is allowed here.
  if (length == 0) return std::basic_string<Char>{};
  return std::basic_string<Char>(text, static_cast<std::size_t>(length));
}

}  // namespace

bool CopyToBuffer(std::string_view text, char* buffer, std::int32_t size) {
  return Copy(text, buffer, size);
}

bool CopyToBuffer(std::u16string_view text, char16_t* buffer, std::int32_t size) {
  return Copy(text, buffer, size);
}

std::optional<std::string> TakeText(const char* text, std::int32_t length) {
  return Take(text, length);
}

std::optional<std::u16string> TakeText(const char16_t* text, std::int32_t length) {
  return Take(text, length);
}

}  // namespace kmr4150::board
