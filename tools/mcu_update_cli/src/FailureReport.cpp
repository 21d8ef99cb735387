#include "mcu_update_cli/FailureReport.h"

#include <array>

namespace kmr::updater {
namespace {

struct KnownFailure {
  UpdateStep step;
  int code;
  const char* message;
};

constexpr std::array kKnownFailures{
    KnownFailure{UpdateStep::LoadImage, 0, "the image file cannot be opened"},
    KnownFailure{UpdateStep::LoadImage, -1, "the image file is empty"},
    KnownFailure{UpdateStep::LoadImage, -2, "the image file cannot be read from its start"},
    KnownFailure{UpdateStep::LoadImage, -3, "the image is too large to be held in memory"},
    KnownFailure{UpdateStep::CheckImage, -1,
                 "the image has no application area (nothing beyond its first 65536 bytes); the "
                 "MCU was not touched"},
    KnownFailure{UpdateStep::Connect, -1, "the serial port cannot be opened or configured"},
    KnownFailure{UpdateStep::Connect, -5, "the receive thread cannot be started"},
    KnownFailure{UpdateStep::EnterUpdateModeAndErase, -1, "the MCU does not answer the mode query"},
    KnownFailure{UpdateStep::EnterUpdateModeAndErase, -21, "the MCU did not switch to update mode"},
    KnownFailure{UpdateStep::EnterUpdateModeAndErase, -24,
                 "the MCU reports a mode other than update mode"},
    KnownFailure{UpdateStep::EnterUpdateModeAndErase, -23,
                 "the MCU refused the update authorisation"},
    KnownFailure{UpdateStep::EnterUpdateModeAndErase, -22,
                 "the MCU did not confirm the flash erase"},
    KnownFailure{UpdateStep::Write, -21, "no image is loaded"},
    KnownFailure{UpdateStep::Write, -22, "nothing is left to write"},
    KnownFailure{UpdateStep::Write, -23, "the MCU did not accept a block"},
    KnownFailure{UpdateStep::Verify, -21, "no image is loaded"},
    KnownFailure{UpdateStep::Verify, -22, "nothing is left to verify"},
    KnownFailure{UpdateStep::Verify, -25, "a block could not be read back from the MCU"},
    KnownFailure{UpdateStep::Verify, -24, "the image was freed while a block was read back"},
    KnownFailure{UpdateStep::Verify, -23, "a block read back from the MCU differs from the image"},
    KnownFailure{UpdateStep::Finish, -3, "the MCU did not accept the information block"},
    KnownFailure{UpdateStep::Finish, -1, "the MCU did not accept the finish command"},
    KnownFailure{UpdateStep::Finish, -2, "the MCU did not report its finish state"},
    KnownFailure{UpdateStep::Reboot, 0,
                 "the MCU did not accept the restart (the new firmware is written)"},
};

}  // namespace

std::string failureMessage(UpdateStep step, int code) {
  for (const KnownFailure& failure : kKnownFailures) {
    if (failure.step == step && failure.code == code) return failure.message;
  }
  return std::string(describe(step)) + " failed with unknown code " + std::to_string(code);
}

int exitCodeFor(UpdateStep step) {
  switch (step) {
    case UpdateStep::LoadImage:
    case UpdateStep::CheckImage:
      return kExitBadImage;
    case UpdateStep::Connect:
      return kExitNoConnection;
    case UpdateStep::EnterUpdateModeAndErase:
      return kExitEraseFailed;
    case UpdateStep::Write:
      return kExitWriteFailed;
    case UpdateStep::Verify:
      return kExitVerifyFailed;
    case UpdateStep::Finish:
      return kExitFinishFailed;
    case UpdateStep::Reboot:
      return kExitRebootFailed;
  }
  return kExitUsage;
}

}  // namespace kmr::updater
