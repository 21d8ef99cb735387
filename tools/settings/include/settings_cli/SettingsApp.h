// kmr4150-settings: dump, apply and diff settings profiles on the board.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "stop_signals/StopRequest.h"

namespace kmr4150::settings {

enum ExitStatus : int {
  kExitDone = 0,
  kExitDeviceFailed = 1,
  // also bad arguments, an output file that cannot be written, and output that did not reach
  // standard output
  kExitBadProfile = 2,
  kExitNoConnection = 3,
  kExitBoardLocked = 4,  // another program held the board lock throughout the wait
  // Stopped by a signal: 128 + its number (130 SIGINT, 143 SIGTERM, 129 SIGHUP), as a shell
  // reports a process ended by it.
  kExitStoppedBase = 128,
};

// args without the program name. A stop request ends an apply after the setting in flight, with
// its report of what was written; dump and diff end without output.
int RunSettingsApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const StopRequest& stop);

}  // namespace kmr4150::settings
