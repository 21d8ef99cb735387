#include "mcu_update_cli/ExitStatus.h"

#include <signal.h>

#include <algorithm>
#include <array>

namespace kmr4150::updater {
namespace {

constexpr std::array kExitStatuses{
    ExitStatus{kExitSuccess, "updated",
               "updated (--info: the MCU answered; --restart: it runs its application)"},
    ExitStatus{kExitUsage, "bad_arguments", "bad arguments"},
    ExitStatus{kExitBadImage, "image_refused", "image refused"},
    ExitStatus{kExitNoConnection, "no_connection", "no connection (or no answer to --info)"},
    ExitStatus{kExitEraseFailed, "erase_failed", "update mode or erase failed"},
    ExitStatus{kExitWriteFailed, "write_failed", "write failed"},
    ExitStatus{kExitVerifyFailed, "verify_failed",
               "verify failed (--verify: a block could not be read back)"},
    ExitStatus{kExitFinishFailed, "finish_failed", "finish failed"},
    ExitStatus{kExitRebootFailed, "restart_failed", "restart failed"},
    ExitStatus{kExitLineHungUp, "line_hung_up", "the serial line hung up"},
    ExitStatus{kExitOutputFailed, "output_failed",
               "standard output could not be written (the results are lost)"},
    ExitStatus{kExitUnsigned, "unsigned", "the image is not signed although trusted keys exist"},
    ExitStatus{kExitSignatureUnreadable, "signature_unreadable",
               "the signature file cannot be read or is no minisign signature"},
    ExitStatus{kExitUnknownKey, "unknown_key", "the image is signed by a key that is not trusted"},
    ExitStatus{kExitBadSignature, "bad_signature",
               "the signature does not match the image or its trusted comment"},
    ExitStatus{kExitKeysUnusable, "keys_unusable",
               "no trusted key can be used (unreadable, unsafe, or none where required)"},
    ExitStatus{kExitStateUnusable, "state_unusable",
               "the update history or firmware record cannot be read or written"},
    ExitStatus{kExitOlderSecurityVersion, "older_security_version",
               "the image's security version is lower than the MCU was given"},
    ExitStatus{kExitReadBackDiffers, "readback_differs",
               "--verify: the MCU's flash differs from the image"},
    ExitStatus{kExitHangUpSignal, "hangup_signal", "stopped by SIGHUP"},
    ExitStatus{kExitInterrupted, "interrupted", "interrupted (SIGINT, Ctrl+C)"},
    ExitStatus{kExitTerminated, "terminated", "stopped by SIGTERM"},
};

}  // namespace

std::span<const ExitStatus> ExitStatuses() { return kExitStatuses; }

const ExitStatus& ExitStatusOf(ExitCode code) {
  const auto found = std::find_if(kExitStatuses.begin(), kExitStatuses.end(),
                                  [code](const ExitStatus& status) { return status.code == code; });
  return found != kExitStatuses.end() ? *found : kExitStatuses[1];
}

ExitCode StoppedBy(int signal) {
  switch (signal) {
    case SIGHUP:
      return kExitHangUpSignal;
    case SIGTERM:
      return kExitTerminated;
    default:
      return kExitInterrupted;
  }
}

}  // namespace kmr4150::updater
