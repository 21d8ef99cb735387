#include "ShownText.h"

#include <array>
#include <cstdio>

#include "Utf8.h"

namespace kmr4150::settings {
namespace {

std::string Escaped(const char* format, unsigned value) {
  std::array<char, 8> buffer{};
  std::snprintf(buffer.data(), buffer.size(), format, value);
  return buffer.data();
}

// One character (or one ill-formed byte) of text as shown; consumed is how many bytes it took.
std::string ShownCharacter(std::string_view text, std::size_t& consumed) {
  const auto lead = static_cast<unsigned char>(text[0]);
  consumed = Utf8SequenceLength(text);
  if (consumed == 0) {
    consumed = 1;
    return Escaped("\\x%02x", lead);
  }
  switch (lead) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  if (lead < 0x20 || lead == 0x7F) return Escaped("\\u%04x", lead);
  // U+0080 to U+009F: C2 80 to C2 9F.
  const unsigned second = consumed == 2 ? static_cast<unsigned char>(text[1]) : 0u;
  if (lead == 0xC2 && second < 0xA0) return Escaped("\\u%04x", second);
  return std::string(text.substr(0, consumed));
}

}  // namespace

std::string ShownText(std::string_view text, std::size_t maxBytes) {
  std::string shown;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t consumed = 0;
    const std::string character = ShownCharacter(text.substr(at), consumed);
    if (shown.size() + character.size() > maxBytes) {
      return shown + "... (" + std::to_string(text.size()) + " bytes)";
    }
    shown += character;
    at += consumed;
  }
  return shown;
}

}  // namespace kmr4150::settings
