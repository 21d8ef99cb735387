// Any content of a scenario file through its reader: it is refused with a short, printable
// reason naming its line, or every step is one line the board takes, at a time no earlier than
// the step before and within a week.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ControlCommands.h"
#include "ControlSocket.h"
#include "Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kmr4150::board;
  const ParsedScenario scenario =
      ParseScenario(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!scenario.error.empty()) {
    if (!scenario.steps.empty() || scenario.error.size() > 400) std::abort();
    for (const char c : scenario.error) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    }
    return 0;
  }
  std::chrono::milliseconds last{0};
  std::size_t lastLine = 0;
  for (const ScenarioStep& step : scenario.steps) {
    if (step.at < last || step.at > kLongestScenario || step.line <= lastLine) std::abort();
    if (step.command.empty() || step.command.size() > ControlSocket::kMaxLineLength) std::abort();
    if (std::ranges::any_of(step.command, [](char c) {
          return c == '\n' || c == '\r' || c == '#' || (c != '\t' && (c < 0x20 || c == 0x7f));
        })) {
      std::abort();
    }
    const std::string_view name =
        std::string_view(step.command).substr(0, step.command.find_first_of(" \t"));
    if (std::ranges::find(kControlCommandNames, name) == kControlCommandNames.end()) std::abort();
    last = step.at;
    lastLine = step.line;
  }
  return 0;
}
