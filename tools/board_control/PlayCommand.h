// kmr4150-board play SCENARIO: reads the scenario file (see Scenario.h) and sends its steps at
// their times, saying each on the standard output as it goes.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace kmr4150::board {

// Sends one line to the board and says its answer; returns kmr4150-board's exit status.
using LineSender = std::function<int(const std::string& line)>;
// Whether a board answers at all, said when not; returns kmr4150-board's exit status.
using BoardReach = std::function<int()>;

// The exit status: 0 when every step went, 1 when the file is refused, no board answers before
// the first step (a scenario without a step too), or a step was not taken (the rest are not
// sent), each said on the standard error stream with the file and its line. Each step is said
// on out, flushed before it is sent, so that one watching sees it go.
int PlayScenarioFile(const std::string& path, const BoardReach& reach, const LineSender& send,
                     std::ostream& out);

}  // namespace kmr4150::board
