// kmr4150-settings: dump, apply and diff settings profiles on the board.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kmr4150::settings {

enum ExitStatus : int {
  kExitDone = 0,
  kExitDeviceFailed = 1,
  // also bad arguments, an output file that cannot be written, and output that did not reach
  // standard output
  kExitBadProfile = 2,
  kExitNoConnection = 3,
  kExitBoardLocked = 4,  // another program held the board lock throughout the wait
};

// args without the program name.
int RunSettingsApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kmr4150::settings
