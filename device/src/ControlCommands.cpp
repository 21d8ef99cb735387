#include "ControlCommands.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "KMR4150SimControl.h"

namespace kmr4150::board {
namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (true) {
    start = line.find_first_not_of(" \t", start);
    if (start == std::string_view::npos) return words;
    const std::size_t end = line.find_first_of(" \t", start);
    words.push_back(line.substr(start, end - start));
    if (end == std::string_view::npos) return words;
    start = end;
  }
}

std::optional<std::int32_t> Number(std::string_view word) {
  std::int32_t value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::string Error(std::string_view reason) { return "error: " + std::string(reason); }

// A command of one number: alarm FLAGS, battery CODE.
// What a notification that could not be raised is answered.
std::string Raised(bool raised) {
  return raised ? "ok" : Error("busy, the program takes no notifications; none raised");
}

std::string RunWithNumber(const std::vector<std::string_view>& words, bool (*fire)(std::int32_t)) {
  if (words.size() != 2) return Error(std::string(words[0]) + " takes one number");
  const auto value = Number(words[1]);
  if (!value) return Error("not a 32-bit number: " + std::string(words[1]));
  return Raised(fire(*value));
}

std::string RunSet(const std::vector<std::string_view>& words) {
  if (words.size() < 3) return Error("set takes a getter and its values");
  std::vector<std::int32_t> values;
  for (std::size_t i = 2; i < words.size(); ++i) {
    const auto value = Number(words[i]);
    if (!value) return Error("not a 32-bit number: " + std::string(words[i]));
    values.push_back(*value);
  }
  if (const auto refusal = sim::SetOutputsRefusal(std::string(words[1]), values)) {
    return Error(*refusal);
  }
  return "ok";
}

std::string RunFail(const std::vector<std::string_view>& words) {
  if (words.size() < 2 || words.size() > 3) return Error("fail takes a getter and a count or not");
  std::int32_t times = 0;  // until cleared
  if (words.size() == 3) {
    const auto value = Number(words[2]);
    if (!value || *value < 1) return Error("not a count of 1 or more: " + std::string(words[2]));
    times = *value;
  }
  if (const auto refusal = sim::FailGetterRefusal(std::string(words[1]), times)) {
    return Error(*refusal);
  }
  return "ok";
}

std::string RunClear(const std::vector<std::string_view>& words) {
  if (words.size() > 2) return Error("clear takes a getter or nothing");
  const auto refusal = words.size() == 1 ? sim::ClearFailuresRefusal()
                                         : sim::ClearGetterFailureRefusal(std::string(words[1]));
  return refusal ? Error(*refusal) : "ok";
}

}  // namespace

std::string RunControlLine(std::string_view line) {
  const auto words = Words(line);
  if (words.empty()) return Error("empty line");
  const std::string_view command = words[0];
  if (command == "alarm") return RunWithNumber(words, sim::FireSystemAlarm);
  if (command == "battery") return RunWithNumber(words, sim::FireBatteryAlarm);
  if (command == "key") {
    if (words.size() != 1) return Error("key takes nothing");
    return Raised(sim::FireKey());
  }
  if (command == "set") return RunSet(words);
  if (command == "fail") return RunFail(words);
  if (command == "clear") return RunClear(words);
  return Error("unknown command: " + std::string(command));
}

}  // namespace kmr4150::board
