// kmr4150-mcu-update IMAGE: replaces the MCU's firmware from the command line.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <span>

#include "mcu_update_cli/UpdaterApp.h"

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void RequestStop(int) { stopRequested.store(true); }

}  // namespace

int main(int argc, char** argv) {
  // The first Ctrl+C stops after the block in flight; a second one ends the program at once.
  struct sigaction action {};
  action.sa_handler = RequestStop;
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);

  const std::span<const char* const> arguments(argv + 1,
                                               static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  const kmr4150::updater::UpdaterStreams streams{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
  kmr4150::updater::UpdaterEnvironment environment;
  if (const char* stateDirectory = std::getenv("STATE_DIRECTORY")) {
    environment.stateDirectoryVariable = stateDirectory;
  }
  return kmr4150::updater::RunUpdater(arguments, streams, stopRequested, environment);
}
