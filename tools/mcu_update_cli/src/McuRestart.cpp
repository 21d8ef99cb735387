#include "mcu_update_cli/McuRestart.h"

#include "mcu_update_cli/FailureReport.h"
#include "mcu_update_cli/UpdateDriver.h"

namespace kmr4150::updater {

RestartOutcome RestartMcu(mcu::UpdateLibrary& library) {
  const std::string device = library.DevicePath();
  UpdateOutcome connect;
  connect.failedStep = UpdateStep::kConnect;
  connect.code = library.Connect();
  if (connect.code != kMcuConnected) {
    connect.systemError = library.LastOpenError();
    return {kExitNoConnection, FailureMessage(connect, {"", device, 0}), std::nullopt};
  }
  const int restarted = library.Reboot();
  const bool answerLost = library.LastCommandResult() == mcu::kMcuCommandNoAnswer;
  RestartOutcome outcome{kExitRebootFailed, {}, std::nullopt};
  if (const std::optional<int> hangUp = library.HangUpError()) {
    outcome.message = "the MCU on " + device + " is gone: " + HangUpText(*hangUp);
    library.Disconnect();
    return outcome;
  }
  outcome.after = library.QueryMcuInformation();
  library.Disconnect();
  const mcu::McuInformation& after = *outcome.after;
  const std::string told = restarted == kMcuRebootAccepted ? "restarted"
                           : answerLost ? "was told to restart (its answer never came)"
                                        : "did not accept the restart";
  if (!after.mode.value) {
    outcome.message = "the MCU on " + device + " " + told + " and does not answer since";
  } else if (after.mode.value == mcu::kMcuModeApplication) {
    outcome.status = kExitSuccess;
    outcome.message = "the MCU on " + device + " " + told + " and runs its application";
  } else {
    outcome.message = "the MCU on " + device + " " + told +
                      " and stays in update mode: its firmware is not complete; run the update";
  }
  return outcome;
}

}  // namespace kmr4150::updater
