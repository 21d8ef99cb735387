// A scenario for kmr4150-board play: the board's control commands, each at its time, so that
// a demo or a rehearsal shows readings that move, calls that fail and alarms at known times.
// One step a line, its time in seconds from the start of the play (up to three decimals,
// never before the step above it) and the command as kmr4150-board sends it:
//
//   # the backup battery running down; '#' starts a comment, blank lines are skipped
//   0      set GetBackupBatteryVoltage 4000
//   30     set GetBackupBatteryVoltage 3400
//   30.5   battery 1
//   45     fail GetSupplyVoltage
//   60     clear GetSupplyVoltage
//   90     key
//
// The file is checked whole before the first step is sent: a time, a known command and a
// line the board takes (at most 256 printable ASCII characters).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kmr4150::board {

struct ScenarioStep {
  std::chrono::milliseconds at;  // from the start of the play
  std::string command;           // one line for the board, without its newline
  std::size_t line;              // in the file, from 1
  bool operator==(const ScenarioStep&) const = default;
};

struct ParsedScenario {
  std::vector<ScenarioStep> steps;  // in the order of the file, which is the order in time
  std::string error;  // "line N: ..." when the file is refused (steps is then empty); printable
};

// A scenario longer than this is not a rehearsal; its file is refused larger.
inline constexpr std::chrono::hours kLongestScenario{7 * 24};
inline constexpr std::size_t kMaxScenarioBytes = 1 << 20;

ParsedScenario ParseScenario(std::string_view text);

}  // namespace kmr4150::board
