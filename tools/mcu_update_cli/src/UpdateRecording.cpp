#include "mcu_update_cli/UpdateRecording.h"

#include <algorithm>
#include <array>

#include "mcu_update_cli/McuStanding.h"
#include "mcu_update_cli/McuText.h"

namespace kmr4150::updater {
namespace {

using history::Json;

// The states in which the flash may hold something other than before, without a finished update.
// An update whose finish went unanswered is one of them: its finish state is not known.
constexpr std::array<std::string_view, 5> kFlashChangedStates{
    "maybe_erased", "partly_written", "written", "verified", "maybe_finished"};

Json OptionalText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

std::optional<std::array<std::string, 5>> RecordedDeviceInformation(
    const std::optional<mcu::McuInformation>& mcu) {
  if (!mcu || mcu->modeResult != 1 || mcu->deviceInfoResult != 1) return std::nullopt;
  std::array<std::string, 5> fields;
  std::transform(mcu->deviceInfo.begin(), mcu->deviceInfo.end(), fields.begin(), Printable);
  return fields;
}

Json HistoryImageOf(const ReportedImage& image) {
  return {{"path", image.path},
          {"size", image.size},
          {"sha256", OptionalText(image.sha256)},
          {"version", image.version ? Json(RecordedVersion(image)) : Json(nullptr)}};
}

std::string RecordedVersion(const ReportedImage& image) {
  return image.version ? Printable(*image.version) : std::string();
}

Json HistoryEntryOf(const AttemptFacts& attempt) {
  const auto information = RecordedDeviceInformation(attempt.outcome.mcuAfter);
  return {{"time", attempt.time},
          {"result", ExitStatusOf(attempt.result.status).name},
          {"status", static_cast<int>(attempt.result.status)},
          {"message", attempt.result.message},
          {"device", attempt.device},
          {"image", HistoryImageOf(attempt.image)},
          {"signer_key_id", OptionalText(attempt.signerKeyId)},
          {"trusted_comment", OptionalText(attempt.trustedComment)},
          {"mcu_state", StandingAfter(attempt.outcome).state},
          {"mcu_device_information", information ? Json(*information) : Json(nullptr)}};
}

history::RecordChange RecordChangeOf(const AttemptFacts& attempt) {
  history::RecordChange change;
  const std::string_view state = StandingAfter(attempt.outcome).state;
  // An MCU whose answer to the restart was lost has finished its update all the same.
  const bool finished = state == "updated" || state == "finished" || state == "maybe_restarted";
  if (finished && attempt.image.sha256) {
    change.kind = history::RecordChange::Kind::kWritten;
    change.written = {.time = attempt.time,
                      .device = attempt.device,
                      .sha256 = *attempt.image.sha256,
                      .size = attempt.image.size,
                      .version = RecordedVersion(attempt.image),
                      .signerKeyId = attempt.signerKeyId,
                      .trustedComment = attempt.trustedComment,
                      .mcuDeviceInformation = RecordedDeviceInformation(attempt.outcome.mcuAfter),
                      .flashChangedSince = std::nullopt};
  } else if (finished || std::find(kFlashChangedStates.begin(), kFlashChangedStates.end(), state) !=
                             kFlashChangedStates.end()) {
    change.kind = history::RecordChange::Kind::kFlashChanged;
    change.change = {attempt.time, std::string(ExitStatusOf(attempt.result.status).name)};
  }
  return change;
}

}  // namespace kmr4150::updater
