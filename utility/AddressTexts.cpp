/*
 * Turns typed text into a port number, digit by digit.
 */
#include "AddressTexts.h"

namespace kmr4150 {
namespace {

constexpr std::int32_t kLargestPort = 65535;

}  // namespace

std::optional<std::int32_t> ParsePortNumber(const QString& text) {
  const QString number = text.trimmed();
  if (number.isEmpty()) return std::nullopt;
  std::int32_t port = 0;
  for (const QChar c : number) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    port = port * 10 + (c.unicode() - u'0');
    // Checked after each digit, so port never exceeds 655359 and cannot overflow, however long the
    // text.
    if (port > kLargestPort) return std::nullopt;
  }
  return port;
}

}  // namespace kmr4150
