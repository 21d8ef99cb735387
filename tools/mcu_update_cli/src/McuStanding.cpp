#include "mcu_update_cli/McuStanding.h"

namespace kmr4150::updater {
namespace {

constexpr std::string_view kRunAgain =
    "Run the update again to finish it; it starts over from the erase.";
constexpr std::string_view kBackToApplication =
    "Its firmware is as it was: kmr4150-mcu-update --restart brings it back to its application; "
    "running the update again replaces the firmware.";
constexpr std::string_view kRestart =
    "The MCU runs the new firmware once it restarts: kmr4150-mcu-update --restart restarts it.";
constexpr std::string_view kAskFinishState =
    "Ask it with kmr4150-mcu-update --info: with finish state 1 it runs the new firmware once "
    "restarted (kmr4150-mcu-update --restart); otherwise run the update again.";

McuStanding Untouched() { return {"untouched", "the MCU was not touched", "", false}; }

// An answer that never came (as opposed to a refusal), for a step that was sent.
bool LostOrHungUp(const UpdateOutcome& outcome) {
  return outcome.hangUpError || outcome.commandResult == mcu::kMcuCommandNoAnswer ||
         outcome.commandResult == mcu::kMcuCommandLinkLost;
}

// Stopped before the erase, after the MCU was told to switch: its flash is as it was, and its
// answer to the mode query gives its state.
McuStanding AfterStopBeforeErase(const UpdateOutcome& outcome) {
  const std::optional<mcu::McuInformation>& asked = outcome.mcuAfter;
  if (asked && asked->mode.value == mcu::kMcuModeUpdate) {
    return {"update_mode", "the MCU is in update mode with its flash unchanged", kBackToApplication,
            true};
  }
  if (asked && asked->mode.value == mcu::kMcuModeApplication) {
    return {"unchanged", "the MCU runs its application; nothing on the MCU was changed", "", true};
  }
  return {"maybe_update_mode",
          "the MCU may have switched to update mode (it did not answer the mode query); its "
          "flash is unchanged",
          kBackToApplication, true};
}

McuStanding AfterFinishFailed(const UpdateOutcome& outcome) {
  if (!outcome.interrupted && outcome.code == kMcuFinishStateQueryFailed) {
    return {"finished",
            "the update is finished (the MCU accepted the finish command) but its finish state "
            "could not be read and the MCU was not restarted",
            kRestart, true};
  }
  if (outcome.code == kMcuFinishCommandFailed && LostOrHungUp(outcome)) {
    return {"maybe_finished",
            "the MCU is in update mode with the new firmware written and verified; it may have "
            "finished the update, but its answer to the finish command never came",
            kAskFinishState, true};
  }
  return {"verified",
          "the MCU is in update mode with the new firmware written and verified; the update "
          "is not finished",
          kRunAgain, true};
}

McuStanding AfterRestartFailed(const UpdateOutcome& outcome) {
  if (outcome.interrupted || !LostOrHungUp(outcome)) {
    return {"finished", "the update is finished but the MCU was not restarted", kRestart, true};
  }
  const std::optional<mcu::McuInformation>& asked = outcome.mcuAfter;
  if (asked && asked->mode.value == mcu::kMcuModeUpdate) {
    return {"finished",
            "the update is finished but the MCU is still in update mode: its answer to the "
            "restart never came",
            kRestart, true};
  }
  return {"maybe_restarted",
          "the update is finished; the MCU was told to restart but its answer never came, so "
          "it may run the new firmware already",
          kAskFinishState, true};
}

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
  if (outcome.refused) return Untouched();
  switch (outcome.failedStep) {
    case UpdateStep::kLoadImage:
    case UpdateStep::kCheckImage:
    case UpdateStep::kConnect:
      return Untouched();
    case UpdateStep::kEnterUpdateModeAndErase:
      if (outcome.interrupted) {
        return outcome.code == 0 ? Untouched() : AfterStopBeforeErase(outcome);
      }
      return AfterEnterFailed(outcome.code);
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
      return AfterFinishFailed(outcome);
    case UpdateStep::kReboot:
      return AfterRestartFailed(outcome);
  }
  return Untouched();
}

}  // namespace kmr4150::updater
