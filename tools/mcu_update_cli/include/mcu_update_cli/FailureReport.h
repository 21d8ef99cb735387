#pragma once

#include <string>

#include "mcu_update_cli/UpdateStep.h"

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
};

// What a failure code of the update library means at the step that returned it.
std::string FailureMessage(UpdateStep step, int code);
int ExitCodeFor(UpdateStep step);

}  // namespace kmr4150::updater
