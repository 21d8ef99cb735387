/*
 * Walks the text unit by unit, joins each surrogate pair into one code point and appends every
 * code point as one to four UTF-8 bytes, giving up at the first unpaired surrogate.
 */
#include "Utf16FileName.h"

namespace kmr4150::mcu {

namespace {

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t codePoint) {
  const auto put = [&out](char32_t byte) {
    out.push_back(static_cast<char>(static_cast<unsigned char>(byte)));
  };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace

std::optional<std::string> Utf16ToUtf8(const char16_t* text) {
  std::string out;
  for (const char16_t* unit = text; *unit != 0; ++unit) {
    const char32_t first = *unit;
    if (IsLowSurrogate(first)) {
      return std::nullopt;
    }
    if (!IsHighSurrogate(first)) {
      AppendUtf8(out, first);
      continue;
    }
    // Looking one unit ahead stays inside the text: first is not the terminator, and a terminator
    // found here is no low surrogate, so it ends in nullopt.
    const char32_t second = unit[1];
    if (!IsLowSurrogate(second)) {
      return std::nullopt;
    }
    // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which is appended as F0 9F 98
    // 80.
    AppendUtf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
    ++unit;
  }
  return out;
}

}  // namespace kmr4150::mcu
