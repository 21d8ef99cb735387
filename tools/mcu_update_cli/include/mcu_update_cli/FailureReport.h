#pragma once

#include <cstdint>
#include <string>

#include "mcu_update_cli/UpdateDriver.h"

namespace kmr4150::updater {

// Exit status of the updater.
enum ExitCode : int {
  kExitSuccess = 0,
  kExitUsage = 2,
  kExitBadImage = 3,
  kExitNoConnection = 4,
  kExitEraseFailed = 5,
  kExitWriteFailed = 6,
  kExitVerifyFailed = 7,
  kExitFinishFailed = 8,
  kExitRebootFailed = 9,
  kExitInterrupted = 130,  // as a shell reports a process ended by SIGINT
};

// What the report names besides the library's codes.
struct UpdateSubject {
  std::string imagePath;
  std::string devicePath;
  std::uint64_t flashSize = 0;
};

// One line (without the program's name) that names what failed and why, with the system's
// reason where there is one; for an interruption, the MCU's state and how to resume.
std::string FailureMessage(const UpdateOutcome& outcome, const UpdateSubject& subject);
int ExitCodeFor(const UpdateOutcome& outcome);

}  // namespace kmr4150::updater
