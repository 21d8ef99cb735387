#include "mcu_update_cli/ReadBackRecording.h"

#include "mcu_update_cli/ReadBackVerdict.h"
#include "mcu_update_cli/UpdateRecording.h"

namespace kmr4150::updater {
namespace {

using history::Json;

constexpr std::size_t kSerialField = 3;

Json OptionalText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// The MCU's fields as it gave them last: they name the MCU, whatever its mode.
std::optional<std::array<std::string, 5>> DeviceInformationOf(const ReadBackOutcome& outcome) {
  if (auto after = RecordedDeviceInformation(outcome.mcuAfter)) return after;
  return RecordedDeviceInformation(outcome.mcuBefore);
}

}  // namespace

Json ReadBackEntryOf(const ReadBackFacts& readBack) {
  const ReadBackOutcome& outcome = readBack.outcome;
  const auto information = DeviceInformationOf(outcome);
  return {{"time", readBack.time},
          {"command", "verify"},
          {"result", ExitStatusOf(readBack.result.status).name},
          {"status", static_cast<int>(readBack.result.status)},
          {"message", readBack.result.message},
          {"device", readBack.device},
          {"image", HistoryImageOf(readBack.image)},
          {"signer_key_id", OptionalText(readBack.image.signerKeyId)},
          {"trusted_comment", OptionalText(readBack.image.trustedComment)},
          {"blocks",
           {{"total", outcome.blocksTotal},
            {"compared", outcome.blocksCompared},
            {"differing", outcome.blocksDiffering}}},
          {"mcu_state", StandingAfterReadBack(outcome).state},
          {"mcu_device_information", information ? Json(*information) : Json(nullptr)}};
}

history::RecordChange ReadBackRecordChangeOf(const ReadBackFacts& readBack,
                                             const history::RecordRead& current) {
  history::RecordChange change;
  const ReportedImage& image = readBack.image;
  if (!image.sha256) return change;
  const ReadBackOutcome& outcome = readBack.outcome;
  const auto information = DeviceInformationOf(outcome);
  if (outcome.Matches()) {
    change.kind = history::RecordChange::Kind::kWritten;
    change.written = {.time = readBack.time,
                      .device = readBack.device,
                      .sha256 = *image.sha256,
                      .size = image.size,
                      .version = RecordedVersion(image),
                      .signerKeyId = image.signerKeyId,
                      .trustedComment = image.trustedComment,
                      .mcuDeviceInformation = information,
                      .flashChangedSince = std::nullopt};
    return change;
  }
  const history::FirmwareRecord& recorded = current.record;
  const bool recordNamesIt =
      current.status == history::RecordRead::Status::kRead && recorded.sha256 == *image.sha256 &&
      recorded.mcuDeviceInformation && information &&
      (*recorded.mcuDeviceInformation)[kSerialField] == (*information)[kSerialField];
  if (outcome.Compared() && !outcome.Matches() && recordNamesIt) {
    change.kind = history::RecordChange::Kind::kFlashChanged;
    change.change = {readBack.time, std::string(ExitStatusOf(kExitReadBackDiffers).name)};
  }
  return change;
}

}  // namespace kmr4150::updater
