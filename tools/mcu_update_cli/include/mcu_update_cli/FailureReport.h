#pragma once

#include <cstdint>
#include <string>

#include "mcu_update_cli/ExitStatus.h"
#include "mcu_update_cli/UpdateDriver.h"

namespace kmr4150::updater {

// What the report names besides the library's codes.
struct UpdateSubject {
  std::string imagePath;
  std::string devicePath;
  std::uint64_t flashSize = 0;
};

// What failed and why (without the program's name), with the system's reason where there is
// one; once the MCU may have changed, also the MCU's state and how to go on.
std::string FailureMessage(const UpdateOutcome& outcome, const UpdateSubject& subject);
// "interrupted", "stopped by SIGTERM" or "stopped by SIGHUP"
std::string StopText(int signal);
// "SIGINT came during the finish and was held back: ..."; empty when no stop was held back.
std::string HeldBackStopText(const UpdateOutcome& outcome);
// "the serial line hung up (Input/output error)"
std::string HangUpText(int error);
ExitCode ExitCodeFor(const UpdateOutcome& outcome);

}  // namespace kmr4150::updater
