// kmr4150-mcu-update IMAGE: replaces the MCU's firmware from the command line.

#include <unistd.h>

#include <iostream>
#include <span>

#include "mcu_update_cli/UpdaterApp.h"

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argv + 1,
                                               static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  return kmr4150::updater::RunUpdater(arguments, std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
}
