#include "AddressTexts.h"

namespace kmr4150 {
namespace {

constexpr int kAddressParts = 4;
constexpr std::uint32_t kLowByte = 0xFFu;
constexpr int kBitsPerPart = 8;
constexpr std::int32_t kLargestPort = 65535;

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

QByteArray FormatDottedAddress(std::uint32_t address) {
  return QByteArray::number(address >> 24) + '.' + QByteArray::number((address >> 16) & kLowByte) +
         '.' + QByteArray::number((address >> 8) & kLowByte) + '.' +
         QByteArray::number(address & kLowByte);
}

std::optional<std::int32_t> ParsePortNumber(const QString& text) {
  const QString number = text.trimmed();
  if (number.isEmpty()) return std::nullopt;
  std::int32_t port = 0;
  for (const QChar c : number) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    port = port * 10 + (c.unicode() - u'0');
    if (port > kLargestPort) return std::nullopt;
  }
  return port;
}

}  // namespace kmr4150
