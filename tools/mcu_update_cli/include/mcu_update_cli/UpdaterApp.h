#pragma once

#include <ostream>
#include <span>

namespace kmr4150::updater {

// The whole command-line updater short of the process: parses the arguments (without the
// program name), runs the update with a progress display on `out` and reports failures on
// `err`. Returns the exit status.
int RunUpdater(std::span<const char* const> arguments, std::ostream& out, std::ostream& err,
               bool outIsTerminal);

}  // namespace kmr4150::updater
