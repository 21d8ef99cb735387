#pragma once

#include <atomic>
#include <ostream>
#include <span>

namespace kmr4150::updater {

// Where the updater writes: results on `out`, progress and failures on `err`.
struct UpdaterStreams {
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;  // progress bar in place rather than a line per phase
};

// The whole command-line updater short of the process: parses the arguments (without the
// program name), runs the update or the --info query and reports. `stopRequested` (set by
// Ctrl+C) ends an update after the block in flight. Returns the exit status.
int RunUpdater(std::span<const char* const> arguments, const UpdaterStreams& streams,
               const std::atomic<bool>& stopRequested);

}  // namespace kmr4150::updater
