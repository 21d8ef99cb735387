#include "mcu_update_cli/FailureReport.h"

#include <signal.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "UpdateLibrary.h"
#include "mcu_update_cli/McuStanding.h"

namespace kmr4150::updater {
namespace {

struct KnownFailure {
  UpdateStep step;
  int code;
  const char* message;
  // When the command's answer never came: said instead, so that a lost answer does not read
  // as a refusal. Null where the message says so already.
  const char* lost = nullptr;
};

constexpr std::array kMcuFailures{
    KnownFailure{UpdateStep::kEnterUpdateModeAndErase, kMcuEnterModeQueryFailed,
                 "the MCU does not answer the mode query"},
    KnownFailure{UpdateStep::kEnterUpdateModeAndErase, kMcuEnterSwitchFailed,
                 "the MCU did not switch to update mode",
                 "the MCU's answer to the switch to update mode never came"},
    KnownFailure{UpdateStep::kEnterUpdateModeAndErase, kMcuEnterWrongMode,
                 "the MCU reports a mode other than update mode"},
    KnownFailure{UpdateStep::kEnterUpdateModeAndErase, kMcuEnterAuthorisationRefused,
                 "the MCU refused the update authorisation",
                 "the MCU's answer to the update authorisation was lost"},
    KnownFailure{UpdateStep::kEnterUpdateModeAndErase, kMcuEnterEraseFailed,
                 "the MCU did not confirm the flash erase",
                 "the MCU's answer to the flash erase never came"},
    KnownFailure{UpdateStep::kWrite, kMcuBlockNoImage, "no image is loaded"},
    KnownFailure{UpdateStep::kWrite, kMcuBlockNothingLeft, "nothing is left to write"},
    KnownFailure{UpdateStep::kWrite, kMcuBlockRefused, "the MCU did not accept a block"},
    KnownFailure{UpdateStep::kVerify, kMcuBlockNoImage, "no image is loaded"},
    KnownFailure{UpdateStep::kVerify, kMcuBlockNothingLeft, "nothing is left to verify"},
    KnownFailure{UpdateStep::kVerify, kMcuBlockReadBackFailed,
                 "a block could not be read back from the MCU"},
    KnownFailure{UpdateStep::kVerify, kMcuBlockImageFreed,
                 "the image was freed while a block was read back"},
    KnownFailure{UpdateStep::kVerify, kMcuBlockRefused,
                 "a block read back from the MCU differs from the image"},
    KnownFailure{UpdateStep::kFinish, kMcuFinishInfoBlockRefused,
                 "the MCU did not accept the information block",
                 "the MCU's answer to the information block was lost"},
    KnownFailure{UpdateStep::kFinish, kMcuFinishCommandFailed,
                 "the MCU did not accept the finish command",
                 "the MCU's answer to the finish command was lost"},
    KnownFailure{UpdateStep::kFinish, kMcuFinishStateQueryFailed,
                 "the MCU did not report its finish state"},
    KnownFailure{UpdateStep::kReboot, kMcuRebootRefused, "the MCU did not accept the restart",
                 "the MCU's answer to the restart was lost and it did not show afterwards that "
                 "it runs the new firmware"},
};

std::string BlockText(std::uint32_t block) {
  char text[64];
  std::snprintf(
      text, sizeof text, " (block %u at 0x%08X)", static_cast<unsigned>(block),
      static_cast<unsigned>(mcu::kFlashBase + mcu::kApplicationOffset + block * mcu::kBlockLength));
  return text;
}

std::string CannotOpen(const std::string& what, int error) {
  std::string message = "cannot open " + what;
  if (error != 0) message += std::string(": ") + std::strerror(error);
  if (error == EBUSY) message += " (another program holds the port)";
  if (error == EACCES) message += " (no permission: is the user in the port's group?)";
  return message;
}

std::string ImageMessage(const UpdateOutcome& outcome, const UpdateSubject& subject) {
  const std::string& path = subject.imagePath;
  switch (outcome.code) {
    case kMcuLoadCannotOpen:
      return CannotOpen(path, outcome.systemError);
    case kMcuLoadEmptyFile:
      return path + " is empty";
    case kMcuLoadCannotRewind:
      return "cannot read " + path + " again from its start";
    case kMcuLoadOutOfMemory:
      return path + " is too large to be held in memory";
    case kMcuLoadNotARegularFile:
      return "cannot load " + path + ": not a regular file";
    case kMcuLoadTooLarge:
      return path + " is " + std::to_string(outcome.imageSize) +
             " bytes, more than the MCU's flash of " + std::to_string(subject.flashSize) +
             " bytes; the MCU was not touched";
    default:
      return "cannot load " + path + " (code " + std::to_string(outcome.code) + ")";
  }
}

std::string CheckMessage(const UpdateSubject& subject) {
  return subject.imagePath +
         " has no application area (nothing beyond its first 65536 bytes); the MCU was not "
         "touched";
}

// The failure's own words: what went wrong, with the library's code.
std::string StepMessage(const UpdateOutcome& outcome) {
  std::string message = std::string(Describe(outcome.failedStep)) + " failed: ";
  if (outcome.hangUpError) return message + HangUpText(*outcome.hangUpError);
  bool known = false;
  const bool lost = outcome.commandResult == mcu::kMcuCommandNoAnswer;
  for (const KnownFailure& failure : kMcuFailures) {
    if (failure.step == outcome.failedStep && failure.code == outcome.code) {
      message += lost && failure.lost != nullptr ? failure.lost : failure.message;
      known = true;
    }
  }
  if (!known) message += "unknown code";
  if (outcome.failedBlock) message += BlockText(*outcome.failedBlock);
  return message + " (code " + std::to_string(outcome.code) + ")";
}

}  // namespace

std::string StopText(int signal) {
  switch (StoppedBy(signal)) {
    case kExitTerminated:
      return "stopped by SIGTERM";
    case kExitHangUpSignal:
      return "stopped by SIGHUP";
    default:
      return "interrupted";
  }
}

std::string HeldBackStopText(const UpdateOutcome& outcome) {
  if (!outcome.stopHeldBackIn) return {};
  const char* signal = outcome.stopSignal == SIGTERM  ? "SIGTERM"
                       : outcome.stopSignal == SIGHUP ? "SIGHUP"
                                                      : "SIGINT";
  return std::string(signal) + " came during the " +
         (*outcome.stopHeldBackIn == UpdateStep::kFinish ? "finish" : "restart") +
         " and was held back until the MCU was restarted: the firmware was complete, and "
         "stopping there would have left the MCU in update mode";
}

std::string HangUpText(int error) {
  std::string text = "the serial line hung up";
  if (error != 0) text += std::string(" (") + std::strerror(error) + ")";
  return text;
}

std::string FailureMessage(const UpdateOutcome& outcome, const UpdateSubject& subject) {
  std::string message;
  if (outcome.interrupted) {
    message = StopText(outcome.stopSignal) + ", the link is closed";
  } else if (outcome.failedStep == UpdateStep::kLoadImage) {
    return ImageMessage(outcome, subject);
  } else if (outcome.failedStep == UpdateStep::kCheckImage) {
    return CheckMessage(subject);
  } else if (outcome.failedStep == UpdateStep::kConnect) {
    return outcome.code == kMcuConnectNoThread
               ? "cannot start the receive thread for " + subject.devicePath
               : CannotOpen(subject.devicePath, outcome.systemError);
  } else {
    message = StepMessage(outcome);
  }
  const McuStanding standing = StandingAfter(outcome);
  message.append(": ").append(standing.description).append(".");
  if (!standing.advice.empty()) message.append(" ").append(standing.advice);
  if (outcome.stopHeldBackIn) message.append(" ").append(HeldBackStopText(outcome)).append(".");
  return message;
}

ExitCode ExitCodeFor(const UpdateOutcome& outcome) {
  // The stop was carried out once the update was done: its status says that it came.
  if (outcome.succeeded)
    return outcome.stopHeldBackIn ? StoppedBy(outcome.stopSignal) : kExitSuccess;
  if (outcome.interrupted) return StoppedBy(outcome.stopSignal);
  if (outcome.hangUpError) return kExitLineHungUp;
  switch (outcome.failedStep) {
    case UpdateStep::kLoadImage:
    case UpdateStep::kCheckImage:
      return kExitBadImage;
    case UpdateStep::kConnect:
      return kExitNoConnection;
    case UpdateStep::kEnterUpdateModeAndErase:
      return kExitEraseFailed;
    case UpdateStep::kWrite:
      return kExitWriteFailed;
    case UpdateStep::kVerify:
      return kExitVerifyFailed;
    case UpdateStep::kFinish:
      return kExitFinishFailed;
    case UpdateStep::kReboot:
      return kExitRebootFailed;
  }
  return kExitUsage;
}

}  // namespace kmr4150::updater
