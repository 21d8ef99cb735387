#include "mcu_update_cli/MinisignText.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace kmr4150::updater {

std::string KeyIdText(const KeyId& id) {
  std::uint64_t number = 0;
  for (auto byte = id.rbegin(); byte != id.rend(); ++byte) number = number << 8 | *byte;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%" PRIX64, number);
  return digits;
}

std::optional<std::string_view> MinisignLines::Next(std::size_t bufferSize) {
  if (rest_.empty()) return std::nullopt;
  const std::size_t lineEnd = rest_.find('\n');
  const std::size_t length =
      std::min(lineEnd == std::string_view::npos ? rest_.size() : lineEnd + 1, bufferSize - 1);
  const std::string_view line = rest_.substr(0, length);
  rest_.remove_prefix(length);
  return line;
}

std::string_view LineText(std::string_view line) {
  return line.substr(0, line.find_first_of(std::string_view("\r\n\0", 3)));
}

bool IsWholeLine(std::string_view line) {
  return line.ends_with('\n') && line.find('\0') == std::string_view::npos;
}

bool DecodeBase64(std::string_view text, std::span<std::uint8_t> out) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::size_t groups = (out.size() + 2) / 3;
  if (text.size() != groups * 4) return false;
  const std::size_t digits = text.size() - (groups * 3 - out.size());
  if (text.find_first_not_of('=', digits) != std::string_view::npos) return false;
  std::uint32_t bits = 0;
  int bitCount = 0;
  std::size_t filled = 0;
  for (const char digit : text.substr(0, digits)) {
    const std::size_t value = kAlphabet.find(digit);
    if (value == std::string_view::npos) return false;
    bits = (bits << 6 | static_cast<std::uint32_t>(value)) & 0xFFFFFF;
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      out[filled++] = static_cast<std::uint8_t>(bits >> bitCount);
    }
  }
  return filled == out.size();
}

}  // namespace kmr4150::updater
