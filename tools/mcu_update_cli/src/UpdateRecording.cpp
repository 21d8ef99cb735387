#include "mcu_update_cli/UpdateRecording.h"

#include <algorithm>
#include <array>

#include "mcu_update_cli/McuStanding.h"
#include "mcu_update_cli/McuText.h"

namespace kmr4150::updater {
namespace {

using history::Json;

// The states in which the flash may hold something other than before, without a finished update.
constexpr std::array<std::string_view, 4> kFlashChangedStates{"maybe_erased", "partly_written",
                                                              "written", "verified"};

std::optional<std::array<std::string, 5>> DeviceInformation(
    const std::optional<mcu::McuInformation>& mcu) {
  if (!mcu || mcu->modeResult != 1 || mcu->deviceInfoResult != 1) return std::nullopt;
  std::array<std::string, 5> fields;
  std::transform(mcu->deviceInfo.begin(), mcu->deviceInfo.end(), fields.begin(), Printable);
  return fields;
}

Json OptionalText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

std::string VersionText(const ReportedImage& image) {
  return image.version ? Printable(*image.version) : std::string();
}

}  // namespace

Json HistoryEntryOf(const AttemptFacts& attempt) {
  const auto information = DeviceInformation(attempt.outcome.mcuAfter);
  return {{"time", attempt.time},
          {"result", ExitStatusOf(attempt.result.status).name},
          {"status", static_cast<int>(attempt.result.status)},
          {"message", attempt.result.message},
          {"device", attempt.device},
          {"image",
           {{"path", attempt.image.path},
            {"size", attempt.image.size},
            {"sha256", OptionalText(attempt.image.sha256)},
            {"version", attempt.image.version ? Json(VersionText(attempt.image)) : Json(nullptr)}}},
          {"signer_key_id", OptionalText(attempt.signerKeyId)},
          {"trusted_comment", OptionalText(attempt.trustedComment)},
          {"mcu_state", StandingAfter(attempt.outcome).state},
          {"mcu_device_information", information ? Json(*information) : Json(nullptr)}};
}

history::RecordChange RecordChangeOf(const AttemptFacts& attempt) {
  history::RecordChange change;
  const std::string_view state = StandingAfter(attempt.outcome).state;
  const bool finished = state == "updated" || state == "finished";
  if (finished && attempt.image.sha256) {
    change.kind = history::RecordChange::Kind::kWritten;
    change.written = {.time = attempt.time,
                      .device = attempt.device,
                      .sha256 = *attempt.image.sha256,
                      .size = attempt.image.size,
                      .version = VersionText(attempt.image),
                      .signerKeyId = attempt.signerKeyId,
                      .trustedComment = attempt.trustedComment,
                      .mcuDeviceInformation = DeviceInformation(attempt.outcome.mcuAfter),
                      .flashChangedSince = std::nullopt};
  } else if (finished || std::find(kFlashChangedStates.begin(), kFlashChangedStates.end(), state) !=
                             kFlashChangedStates.end()) {
    change.kind = history::RecordChange::Kind::kFlashChanged;
    change.change = {attempt.time, std::string(ExitStatusOf(attempt.result.status).name)};
  }
  return change;
}

}  // namespace kmr4150::updater
