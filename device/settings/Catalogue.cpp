#include "Catalogue.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "SmsTextUtf16.h"

namespace kmr4150::settings {
namespace {}  // namespace

std::vector<std::string> PhoneSlotItems() {
  std::vector<std::string> items;
  for (int slot = 1; slot <= kPhoneSlots; ++slot) {
    std::array<char, 4> item{};
    std::snprintf(item.data(), item.size(), "%02d", slot);
    items.emplace_back(item.data());
  }
  return items;
}

std::optional<std::string> SmsTextProblem(std::int32_t coding, const std::string& text) {
  if (coding == kSmsAsciiCoding) {
    if (std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) > 0x7F; })) {
      return std::string("holds characters beyond ASCII: choose sms_coding unicode");
    }
    if (text.size() > kSmsAsciiBytes) {
      return "too long for sms_coding ascii: " + std::to_string(text.size()) + " bytes, at most " +
             std::to_string(kSmsAsciiBytes);
    }
    return std::nullopt;
  }
  if (coding == kSmsUnicodeCoding) {
    const std::size_t units = board::Utf8ToUtf16(text).size();
    if (units > kSmsUnicodeUnits) {
      return "too long for sms_coding unicode: " + std::to_string(units) +
             " UTF-16 units, at most " + std::to_string(kSmsUnicodeUnits);
    }
    return std::nullopt;
  }
  return "cannot be sent with sms_coding " + std::to_string(coding) + " (the board's)";
}

}  // namespace kmr4150::settings
