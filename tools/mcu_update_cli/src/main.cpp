// kmr4150-mcu-update IMAGE: replaces the MCU's firmware from the command line.

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <span>

#include "mcu_update_cli/SignalStops.h"
#include "mcu_update_cli/StandardOutput.h"
#include "mcu_update_cli/StopRequest.h"
#include "mcu_update_cli/UpdaterApp.h"

int main(int argc, char** argv) {
  // The first stop signal ends the update where the firmware is safe; a second one at once.
  static kmr4150::updater::StopRequest stop;
  kmr4150::updater::StopOnSignals(stop);

  const std::span<const char* const> arguments(argv + 1,
                                               static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  const kmr4150::updater::UpdaterStreams streams{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
  kmr4150::updater::UpdaterEnvironment environment;
  if (const char* stateDirectory = std::getenv("STATE_DIRECTORY")) {
    environment.stateDirectoryVariable = stateDirectory;
  }
  const int status = kmr4150::updater::RunUpdater(arguments, streams, stop, environment);
  return kmr4150::updater::CloseStandardOutput(status, std::cerr);
}
