#include "DottedAddress.h"

namespace kmr4150::settings {
namespace {

constexpr int kAddressParts = 4;
constexpr std::uint32_t kLowByte = 0xFFu;
constexpr int kBitsPerPart = 8;

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one signed decimal number at position, as "%d" does, keeping only its low 8 bits so
// that no length of digits can overflow. False when there is no number there.
bool ReadLowByte(std::string_view text, std::size_t& position, std::uint32_t& lowByte) {
  std::size_t at = position;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at == text.size() || !IsDigit(text[at])) return false;
  std::uint32_t value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    value = (value * 10u + static_cast<std::uint32_t>(text[at] - '0')) & kLowByte;
  }
  lowByte = (negative ? 0u - value : value) & kLowByte;
  position = at;
  return true;
}

}  // namespace

std::uint32_t ParseDottedAddress(std::string_view text) {
  std::uint32_t parts[kAddressParts] = {};
  std::size_t position = 0;
  for (int index = 0; index < kAddressParts; ++index) {
    if (index > 0) {
      if (position == text.size() || text[position] != '.') break;
      ++position;
    }
    if (!ReadLowByte(text, position, parts[index])) break;
  }
  std::uint32_t address = 0;
  for (const std::uint32_t part : parts) address = (address << kBitsPerPart) | part;
  return address;
}

std::string FormatDottedAddress(std::uint32_t address) {
  std::string text;
  for (int shift = (kAddressParts - 1) * kBitsPerPart; shift >= 0; shift -= kBitsPerPart) {
    if (!text.empty()) text += '.';
    text += std::to_string((address >> shift) & kLowByte);
  }
  return text;
}

bool IsCanonicalAddress(std::string_view text) {
  return FormatDottedAddress(ParseDottedAddress(text)) == text;
}

}  // namespace kmr4150::settings
