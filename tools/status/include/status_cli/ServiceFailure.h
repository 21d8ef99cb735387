// kmr4150-status-down: run by kmr4150-status.service after each run (ExecStopPost), it replaces
// the textfile with kmr4150_up 0 when the run failed, so that no file left by an earlier run
// keeps saying the board is up. A run fails so when kmr4150-status cannot start (the loader's
// 127 when libKMR4150.so is missing), is killed, or ends with a status the unit does not take
// for success.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kmr4150::status {

// What systemd tells a unit's ExecStopPost about its run (systemd.exec(5)).
struct ServiceRun {
  std::optional<std::string> result;      // $SERVICE_RESULT: success, exit-code, signal, ...
  std::optional<std::string> exitCode;    // $EXIT_CODE: exited, killed, dumped
  std::optional<std::string> exitStatus;  // $EXIT_STATUS: a number, or a signal's name
};

// How the run failed, for the log ("exited with status 127: ..."); nullopt when it succeeded.
// Without $SERVICE_RESULT (run by hand) the run is taken for failed.
std::optional<std::string> RunFailure(const ServiceRun& run);

// args without the program name: the textfile. 0 when nothing was to be done or the file was
// written, 1 when it could not be, 2 for bad arguments.
int RunStatusDown(const std::vector<std::string>& args, const ServiceRun& run, std::ostream& out,
                  std::ostream& err);

}  // namespace kmr4150::status
