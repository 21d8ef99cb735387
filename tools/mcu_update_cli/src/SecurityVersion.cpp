#include "mcu_update_cli/SecurityVersion.h"

#include <charconv>
#include <optional>

namespace kmr4150::updater {
namespace {

constexpr std::size_t kMostDigits = 18;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::variant<std::uint64_t, std::string> SecurityVersionOf(std::string_view trustedComment) {
  std::optional<std::uint64_t> found;
  while (!trustedComment.empty()) {
    std::size_t start = 0;
    while (start < trustedComment.size() && IsBlank(trustedComment[start])) ++start;
    std::size_t end = start;
    while (end < trustedComment.size() && !IsBlank(trustedComment[end])) ++end;
    const std::string_view word = trustedComment.substr(start, end - start);
    trustedComment.remove_prefix(end);
    if (!word.starts_with(kSecurityVersionWord)) continue;
    const std::string_view digits = word.substr(kSecurityVersionWord.size());
    std::uint64_t value = 0;
    const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits.size() > kMostDigits || error != std::errc{} ||
        last != digits.data() + digits.size()) {
      return "its " + std::string(word) + " names no whole number";
    }
    if (found && *found != value) {
      return "it names two security versions, " + std::to_string(*found) + " and " +
             std::to_string(value);
    }
    found = value;
  }
  return found.value_or(0);
}

}  // namespace kmr4150::updater
