#pragma once

#include <span>
#include <string_view>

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
  kExitLineHungUp = 10,
  kExitOutputFailed = 11,
  // The image's signature and the vehicle's records, all found before the MCU is touched.
  kExitUnsigned = 20,
  kExitSignatureUnreadable = 21,
  kExitUnknownKey = 22,
  kExitBadSignature = 23,
  kExitKeysUnusable = 24,
  kExitStateUnusable = 25,
  // The image's security version is lower than the MCU's record holds; --allow-older allows it.
  kExitOlderSecurityVersion = 26,
  // --verify: the flash was read back whole and differs from the image.
  kExitReadBackDiffers = 27,
  // Stopped by a signal: 128 + its number, as a shell reports a process ended by it.
  kExitHangUpSignal = 129,  // SIGHUP
  kExitInterrupted = 130,   // SIGINT
  kExitTerminated = 143,    // SIGTERM
};

// One exit status as --help, the manual page and the JSON report name it.
struct ExitStatus {
  ExitCode code;
  std::string_view name;     // in the JSON report: "write_failed"
  std::string_view meaning;  // in --help and the manual page: "write failed"
};

// Every exit status, in ascending order.
std::span<const ExitStatus> ExitStatuses();
const ExitStatus& ExitStatusOf(ExitCode code);
// The status of an update stopped by `signal` (SIGINT, SIGTERM or SIGHUP).
ExitCode StoppedBy(int signal);

}  // namespace kmr4150::updater
