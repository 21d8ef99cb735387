// kmr4150-board play SCENARIO: reads the scenario file (see Scenario.h) and sends its steps at
// their times, saying each on the standard output as it goes.
#pragma once

#include <functional>
#include <string>

namespace kmr4150::board {

// Sends one line to the board and says its answer; returns kmr4150-board's exit status.
using LineSender = std::function<int(const std::string& line)>;

// The exit status: 0 when every step went, 1 when the file is refused or a step was not taken
// (the rest are not sent), each said on the standard error stream with the file and its line.
int PlayScenarioFile(const std::string& path, const LineSender& send);

}  // namespace kmr4150::board
