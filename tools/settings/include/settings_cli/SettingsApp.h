// kmr4150-settings: dump, apply and diff settings profiles on the board.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kmr4150::settings {

enum ExitStatus : int {
  kExitDone = 0,
  kExitDeviceFailed = 1,
  kExitBadProfile = 2,  // also bad arguments
  kExitNoConnection = 3,
};

// args without the program name.
int RunSettingsApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kmr4150::settings
