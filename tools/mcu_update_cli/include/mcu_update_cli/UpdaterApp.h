#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "UpdateLibrary.h"
#include "mcu_update_cli/HistoryJournal.h"
#include "stop_signals/StopRequest.h"
#include "update_history/StateFolder.h"

namespace kmr4150::updater {

// Where the updater writes: results (and the JSON report) on `out`, progress and failures on
// `err`.
struct UpdaterStreams {
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;  // progress bar in place rather than a line per phase
};

// What the machine gives the updater; a test chooses its own.
struct UpdaterEnvironment {
  // The device when no --device is given; none: the library's built-in port.
  std::optional<std::string> defaultDevice;
  // The library's clock; null: the real one.
  mcu::Clock* clock = nullptr;
  // Times the phases in the JSON report.
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
  // The folder of trusted public keys when no --key-dir is given.
  std::string keyFolder = KMR_FIRMWARE_KEY_DIR;
  // $STATE_DIRECTORY as systemd sets it (null: not set), for the update history and record.
  std::optional<std::string> stateDirectoryVariable;
  // Takes each attempt's journal entry.
  JournalSink journal = SendToJournal;
  // The time an attempt is recorded with.
  std::function<std::chrono::system_clock::time_point()> wallNow = std::chrono::system_clock::now;
  // How long the state folder's lock is waited for, and how its files are written (a test's
  // full disk).
  std::chrono::milliseconds stateLockTimeout = history::StateFolder::kLockTimeout;
  history::StateFolder::FileWriter stateWrite{};
};

// The whole command-line updater short of the process: parses the arguments (without the
// program name), runs the update or the --info query and reports. A `stop` (Ctrl+C, SIGTERM,
// SIGHUP) ends an update before the erase with the flash as it was, or after the block in
// flight, is held back from the finish on, and ends --info at once. Returns the exit status.
int RunUpdater(std::span<const char* const> arguments, const UpdaterStreams& streams,
               StopRequest& stop, const UpdaterEnvironment& environment = {});

}  // namespace kmr4150::updater
