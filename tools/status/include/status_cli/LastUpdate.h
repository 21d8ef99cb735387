// The MCU firmware update last tried on this vehicle, from the update history that
// kmr4150-mcu-update keeps (the same folder by the same rules: --state-dir, $STATE_DIRECTORY,
// the build's KMR_STATE_DIR).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kmr4150::status {

struct LastUpdate {
  // The updater's name of the last attempt's exit status ("updated", "verify_failed",
  // "interrupted", ...), "none" without history, "unreadable" when the history cannot be read.
  std::string result = "none";
  std::optional<std::int64_t> time;  // seconds since the epoch
  std::string problem;               // why the history cannot be read
};

LastUpdate ReadLastUpdate(const std::string& stateFolder);

struct BoardStatus;
// The MCU's firmware version as the board reports it ("PX318M07"); empty when it was not read.
std::string McuFirmwareVersion(const BoardStatus& status);

}  // namespace kmr4150::status
