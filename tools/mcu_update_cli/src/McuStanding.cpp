#include "mcu_update_cli/McuStanding.h"

namespace kmr4150::updater {
namespace {

constexpr std::string_view kRunAgain =
    "Run the update again to finish it; it starts over from the erase.";

McuStanding Untouched() { return {"untouched", "the MCU was not touched", "", false}; }

// The steps of entering update mode stop at the first that fails; each code tells how far
// they got.
McuStanding AfterEnterFailed(int code) {
  switch (code) {
    case kMcuEnterSwitchFailed:
      return {"maybe_update_mode",
              "the MCU may have switched to update mode; its flash is unchanged", kRunAgain, true};
    case kMcuEnterAuthorisationRefused:
      return {"update_mode", "the MCU is in update mode with its flash unchanged", kRunAgain, true};
    case kMcuEnterEraseFailed:
      return {"maybe_erased", "the MCU is in update mode and its flash may be partly erased",
              kRunAgain, true};
    default:
      return {"unchanged", "nothing on the MCU was changed", "", true};
  }
}

std::string OfBlocks(std::uint32_t done, std::uint32_t total) {
  return std::to_string(done) + " of " + std::to_string(total) + " blocks";
}

}  // namespace

McuStanding StandingAfter(const UpdateOutcome& outcome) {
  if (outcome.succeeded) return {"updated", "the MCU runs the new firmware", "", true};
  switch (outcome.failedStep) {
    case UpdateStep::kLoadImage:
    case UpdateStep::kCheckImage:
    case UpdateStep::kConnect:
      return Untouched();
    case UpdateStep::kEnterUpdateModeAndErase:
      return outcome.interrupted ? Untouched() : AfterEnterFailed(outcome.code);
    case UpdateStep::kWrite:
      return {"partly_written",
              "the MCU is in update mode with its flash erased and " +
                  OfBlocks(outcome.blocksWritten, outcome.blocksTotal) +
                  " written; it has no complete firmware",
              kRunAgain, true};
    case UpdateStep::kVerify:
      return {"written",
              "the MCU is in update mode with the new firmware written and " +
                  OfBlocks(outcome.blocksVerified, outcome.blocksTotal) +
                  " verified; the update is not finished",
              kRunAgain, true};
    case UpdateStep::kFinish:
      return {"verified",
              "the MCU is in update mode with the new firmware written and verified; the update "
              "is not finished",
              kRunAgain, true};
    case UpdateStep::kReboot:
      return {"finished", "the update is finished but the MCU was not restarted",
              "The MCU runs the new firmware once it restarts.", true};
  }
  return Untouched();
}

}  // namespace kmr4150::updater
