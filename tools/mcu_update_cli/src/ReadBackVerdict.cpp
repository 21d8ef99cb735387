#include "mcu_update_cli/ReadBackVerdict.h"

#include <cstdio>

namespace kmr4150::updater {
namespace {

constexpr std::string_view kRestartAdvice =
    "Its firmware is as it was: kmr4150-mcu-update --restart brings it back to its application.";

bool InMode(const std::optional<mcu::McuInformation>& mcu, std::int32_t mode) {
  return mcu && mcu->mode.value == mode;
}

std::string Blocks(std::uint32_t count) {
  return std::to_string(count) + (count == 1 ? " block" : " blocks");
}

// What the comparison showed, as far as it got.
std::string Comparison(const ReadBackOutcome& outcome, const std::string& image) {
  if (!outcome.Compared()) {
    return std::to_string(outcome.blocksCompared) + " of " + Blocks(outcome.blocksTotal) + " of " +
           image + " compared";
  }
  if (outcome.Matches()) return "it matches " + image;
  return std::to_string(outcome.blocksDiffering) + " of " + Blocks(outcome.blocksTotal) +
         " differ from " + image + ", the first at " + AddressText(*outcome.firstDifferingAddress);
}

// `what`, then the MCU's state and how to go on.
std::string WithStanding(std::string what, const ReadBackOutcome& outcome) {
  const McuStanding standing = StandingAfterReadBack(outcome);
  what.append(": ").append(standing.description).append(".");
  if (!standing.advice.empty()) what.append(" ").append(standing.advice);
  return what;
}

std::string SwitchFailure(const ReadBackOutcome& outcome) {
  switch (outcome.switchCode) {
    case kMcuEnterModeQueryFailed:
      return "the MCU does not answer the mode query";
    case kMcuEnterWrongMode:
      return "the MCU reports a mode other than update mode";
    default:
      return "the MCU did not switch to update mode";
  }
}

}  // namespace

std::string AddressText(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(address));
  return text;
}

McuStanding StandingAfterReadBack(const ReadBackOutcome& outcome) {
  if (!outcome.mcuBefore) return {"untouched", "the MCU was not touched", "", false};
  if (InMode(outcome.mcuAfter, mcu::kMcuModeApplication)) {
    return {"unchanged", "the MCU runs its application; nothing on it was changed", "",
            outcome.switched};
  }
  if (InMode(outcome.mcuAfter, mcu::kMcuModeUpdate)) {
    if (!outcome.switched) {
      return {"update_mode",
              "the MCU is in update mode, as it was before the read-back, with its flash "
              "unchanged",
              "", false};
    }
    return {"update_mode", "the MCU is in update mode with its flash unchanged", kRestartAdvice,
            true};
  }
  if (!outcome.switched) {
    return {"unchanged", "nothing on the MCU was changed", "", false};
  }
  return {"maybe_update_mode",
          "the MCU may still be in update mode (it did not answer at the end); its flash is "
          "unchanged",
          kRestartAdvice, true};
}

ReportResult ReadBackVerdict(const ReadBackOutcome& outcome, const UpdateSubject& subject) {
  const std::string& device = subject.devicePath;
  if (outcome.connectCode != kMcuConnected) {
    UpdateOutcome connect;
    connect.failedStep = UpdateStep::kConnect;
    connect.code = outcome.connectCode;
    connect.systemError = outcome.systemError;
    return {kExitNoConnection, FailureMessage(connect, subject)};
  }
  const std::string image = subject.imagePath;
  if (outcome.stopSignal != 0) {
    return {StoppedBy(outcome.stopSignal),
            WithStanding(StopText(outcome.stopSignal) + " during the read-back from the MCU on " +
                             device + " (" + Comparison(outcome, image) + ")",
                         outcome)};
  }
  if (outcome.hangUpError) {
    return {kExitLineHungUp,
            WithStanding("the MCU on " + device + " is gone: " + HangUpText(*outcome.hangUpError) +
                             " (" + Comparison(outcome, image) + ")",
                         outcome)};
  }
  if (!outcome.mcuBefore || !outcome.mcuBefore->mode.value) {
    return {kExitNoConnection, "the MCU on " + device + " does not answer"};
  }
  if (outcome.switchCode != kMcuEntered) {
    return {kExitEraseFailed, WithStanding("Switching to update mode for the read-back failed: " +
                                               SwitchFailure(outcome) + " (code " +
                                               std::to_string(outcome.switchCode) + ")",
                                           outcome)};
  }
  if (outcome.failedAddress) {
    return {
        kExitVerifyFailed,
        WithStanding("Reading back failed: the block at " + AddressText(*outcome.failedAddress) +
                         " could not be read back from the MCU on " + device + " (code " +
                         std::to_string(outcome.readCode) + "; " + Comparison(outcome, image) + ")",
                     outcome)};
  }
  const bool restartRefused = outcome.restartCode && *outcome.restartCode != kMcuRebootAccepted;
  if (restartRefused || (outcome.switched && InMode(outcome.mcuAfter, mcu::kMcuModeUpdate))) {
    const std::string told = !restartRefused ? " restarted and stays in update mode"
                             : outcome.restartAnswerLost
                                 ? " was told to restart (its answer never came)"
                                 : " did not accept the restart";
    return {kExitRebootFailed, WithStanding("after the read-back the MCU on " + device + told +
                                                " (" + Comparison(outcome, image) + ")",
                                            outcome)};
  }
  if (!outcome.Compared()) {
    return {kExitVerifyFailed,
            WithStanding("Reading back ended early (" + Comparison(outcome, image) + ")", outcome)};
  }
  if (!outcome.Matches()) {
    return {kExitReadBackDiffers,
            "the flash of the MCU on " + device + " does not match: " + Comparison(outcome, image)};
  }
  return {kExitSuccess, "the flash of the MCU on " + device + " matches " + image + " (" +
                            Blocks(outcome.blocksTotal) + " from " +
                            AddressText(mcu::kFlashBase + mcu::kApplicationOffset) + " read back)"};
}

}  // namespace kmr4150::updater
