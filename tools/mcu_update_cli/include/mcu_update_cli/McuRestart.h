#pragma once

#include <optional>
#include <string>

#include "UpdateLibrary.h"
#include "mcu_update_cli/ExitStatus.h"

namespace kmr4150::updater {

struct RestartOutcome {
  ExitCode status = kExitSuccess;
  std::string message;
  // What the MCU said of itself after the restart; none without a connection.
  std::optional<mcu::McuInformation> after;
};

// --restart: sends the MCU the restart command alone, as an update ends, and reports the MCU's
// state afterwards. It brings an MCU back to its application that was left in update mode
// with its firmware complete (an update stopped before the erase, or finished but not
// restarted); one whose firmware is not complete stays in update mode, and says so.
RestartOutcome RestartMcu(mcu::UpdateLibrary& library);

}  // namespace kmr4150::updater
