#include "Scenario.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "ControlCommands.h"
#include "ControlSocket.h"

namespace kmr4150::board {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view kBlank = " \t";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "12", "12.5", "0.125": seconds, up to three decimals, no sign, no exponent.
std::optional<milliseconds> Seconds(std::string_view word) {
  const std::size_t point = word.find('.');
  const std::string_view whole = word.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : word.substr(point + 1);
  if (whole.empty() || whole.size() > 7 || !std::ranges::all_of(whole, IsDigit)) {
    return std::nullopt;
  }
  if (point != std::string_view::npos &&
      (fraction.empty() || fraction.size() > 3 || !std::ranges::all_of(fraction, IsDigit))) {
    return std::nullopt;
  }
  std::int64_t seconds = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  std::int64_t millis = 0;
  for (std::size_t i = 0; i < 3; ++i)
    millis = millis * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  return milliseconds(seconds * 1000 + millis);
}

bool IsPrintable(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == '\t' || (c >= 0x20 && c < 0x7f); });
}

std::string Problem(std::size_t line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// A word of the file as a problem quotes it: cut, so that the problem stays short.
std::string Quoted(std::string_view word) {
  constexpr std::size_t kQuoted = 40;
  return word.size() > kQuoted ? std::string(word.substr(0, kQuoted)) + "..." : std::string(word);
}

}  // namespace

ParsedScenario ParseScenario(std::string_view text) {
  if (text.size() > kMaxScenarioBytes) {
    return {{}, "larger than " + std::to_string(kMaxScenarioBytes) + " bytes"};
  }
  ParsedScenario scenario;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!IsPrintable(line)) return {{}, Problem(number, "not printable ASCII")};
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;

    const std::size_t timeEnd = std::min(line.find_first_of(kBlank), line.size());
    const std::string_view time = line.substr(0, timeEnd);
    const std::string_view command = Trim(line.substr(timeEnd));
    const std::optional<milliseconds> at = Seconds(time);
    if (!at) return {{}, Problem(number, "not a time in seconds: " + Quoted(time))};
    if (*at > kLongestScenario) return {{}, Problem(number, "later than a week: " + Quoted(time))};
    if (!scenario.steps.empty() && *at < scenario.steps.back().at) {
      return {{}, Problem(number, "before the step above it")};
    }
    const std::string_view name = command.substr(0, command.find_first_of(kBlank));
    if (name.empty()) return {{}, Problem(number, "no command after the time")};
    if (std::ranges::find(kControlCommandNames, name) == kControlCommandNames.end()) {
      return {{}, Problem(number, "unknown command: " + Quoted(name))};
    }
    if (command.size() > ControlSocket::kMaxLineLength) {
      return {{},
              Problem(number, "a command longer than " +
                                  std::to_string(ControlSocket::kMaxLineLength) + " characters")};
    }
    scenario.steps.push_back({*at, std::string(command), number});
  }
  return scenario;
}

}  // namespace kmr4150::board
