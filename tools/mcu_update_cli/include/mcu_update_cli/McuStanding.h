#pragma once

#include <string>
#include <string_view>

#include "mcu_update_cli/UpdateDriver.h"

namespace kmr4150::updater {

// The MCU's state once an update has ended, as far as the updater knows it.
struct McuStanding {
  // "untouched", "unchanged", "maybe_update_mode", "update_mode", "maybe_erased",
  // "partly_written", "written", "verified", "maybe_finished", "finished", "maybe_restarted"
  // or "updated"
  std::string_view state;
  // "the MCU is in update mode with its flash erased and 2 of 3 blocks written; ..."
  std::string description;
  // How to go on from there; empty when there is nothing to finish.
  std::string_view advice;
  // False when the update ended before anything on the MCU could have changed.
  bool touched = false;
};

McuStanding StandingAfter(const UpdateOutcome& outcome);

}  // namespace kmr4150::updater
