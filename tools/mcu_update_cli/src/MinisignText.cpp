#include "mcu_update_cli/MinisignText.h"

#include <sodium.h>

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

std::optional<std::vector<std::string_view>> TextLines(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos) return std::nullopt;
    lines.push_back(line);
  }
  return lines;
}

bool DecodeBase64(std::string_view text, std::span<std::uint8_t> out) {
  std::size_t length = 0;
  const char* end = nullptr;
  return sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                           sodium_base64_VARIANT_ORIGINAL) == 0 &&
         end == text.data() + text.size() && length == out.size();
}

}  // namespace kmr4150::updater
