#include "mcu_update_cli/FailureReport.h"

#include <array>

namespace kmr4150::updater {
namespace {

struct KnownFailure {
  UpdateStep step;
  int code;
  const char* message;
};

constexpr std::array kKnownFailures{
    KnownFailure{UpdateStep::kLoadImage, 0, "the image file cannot be opened"},
    KnownFailure{UpdateStep::kLoadImage, -1, "the image file is empty"},
    KnownFailure{UpdateStep::kLoadImage, -2, "the image file cannot be read from its start"},
    KnownFailure{UpdateStep::kLoadImage, -3, "the image is too large to be held in memory"},
    KnownFailure{UpdateStep::kCheckImage, -1,
                 "the image has no application area (nothing beyond its first 65536 bytes); the "
                 "MCU was not touched"},
    KnownFailure{UpdateStep::kConnect, -1, "the serial port cannot be opened or configured"},
    KnownFailure{UpdateStep::kConnect, -5, "the receive thread cannot be started"},
    KnownFailure{UpdateStep::kEnterUpdateModeAndErase, -1,
                 "the MCU does not answer the mode query"},
    KnownFailure{UpdateStep::kEnterUpdateModeAndErase, -21,
                 "the MCU did not switch to update mode"},
    KnownFailure{UpdateStep::kEnterUpdateModeAndErase, -24,
                 "the MCU reports a mode other than update mode"},
    KnownFailure{UpdateStep::kEnterUpdateModeAndErase, -23,
                 "the MCU refused the update authorisation"},
    KnownFailure{UpdateStep::kEnterUpdateModeAndErase, -22,
                 "the MCU did not confirm the flash erase"},
    KnownFailure{UpdateStep::kWrite, -21, "no image is loaded"},
    KnownFailure{UpdateStep::kWrite, -22, "nothing is left to write"},
    KnownFailure{UpdateStep::kWrite, -23, "the MCU did not accept a block"},
    KnownFailure{UpdateStep::kVerify, -21, "no image is loaded"},
    KnownFailure{UpdateStep::kVerify, -22, "nothing is left to verify"},
    KnownFailure{UpdateStep::kVerify, -25, "a block could not be read back from the MCU"},
    KnownFailure{UpdateStep::kVerify, -24, "the image was freed while a block was read back"},
    KnownFailure{UpdateStep::kVerify, -23, "a block read back from the MCU differs from the image"},
    KnownFailure{UpdateStep::kFinish, -3, "the MCU did not accept the information block"},
    KnownFailure{UpdateStep::kFinish, -1, "the MCU did not accept the finish command"},
    KnownFailure{UpdateStep::kFinish, -2, "the MCU did not report its finish state"},
    KnownFailure{UpdateStep::kReboot, 0,
                 "the MCU did not accept the restart (the new firmware is written)"},
};

}  // namespace

std::string FailureMessage(UpdateStep step, int code) {
  for (const KnownFailure& failure : kKnownFailures) {
    if (failure.step == step && failure.code == code) return failure.message;
  }
  return std::string(Describe(step)) + " failed with unknown code " + std::to_string(code);
}

int ExitCodeFor(UpdateStep step) {
  switch (step) {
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
