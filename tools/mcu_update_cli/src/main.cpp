// kmr4150-mcu-update IMAGE: replaces the MCU's firmware from the command line.

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <span>

#include "files/StandardOutput.h"
#include "mcu_update_cli/ExitStatus.h"
#include "mcu_update_cli/UpdaterApp.h"
#include "stop_signals/SignalStops.h"
#include "stop_signals/StopRequest.h"

int main(int argc, char** argv) {
  namespace updater = kmr4150::updater;
  // The first stop signal ends the update where the firmware is safe; a second one at once.
  static kmr4150::StopRequest stop;
  kmr4150::StopOnSignals(stop);

  const std::span<const char* const> arguments(argv + 1,
                                               static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  kmr4150::files::StandardOutput out;
  const updater::UpdaterStreams streams{out.Stream(), std::cerr, isatty(STDERR_FILENO) == 1};
  updater::UpdaterEnvironment environment;
  if (const char* stateDirectory = std::getenv("STATE_DIRECTORY")) {
    environment.stateDirectoryVariable = stateDirectory;
  }
  const int status = updater::RunUpdater(arguments, streams, stop, environment);
  const int finished =
      out.Finish(status, "kmr4150-mcu-update", updater::kExitOutputFailed, std::cerr);
  if (finished != status) {
    // What the run came to is lost with its report: said here instead.
    std::cerr << "kmr4150-mcu-update: the results are lost (the run ended with status " << status
              << ", " << updater::ExitStatusOf(static_cast<updater::ExitCode>(status)).name
              << ")\n";
  }
  return finished;
}
