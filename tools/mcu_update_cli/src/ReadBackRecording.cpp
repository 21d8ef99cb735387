#include "mcu_update_cli/ReadBackRecording.h"

#include "mcu_update_cli/ReadBackVerdict.h"
#include "mcu_update_cli/RunsImageProof.h"
#include "mcu_update_cli/UpdateRecording.h"

namespace kmr4150::updater {
namespace {

using history::Json;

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
          {"signer_key_id", TextOrNull(readBack.image.signerKeyId)},
          {"trusted_comment", TextOrNull(readBack.image.trustedComment)},
          {"blocks",
           {{"total", outcome.blocksTotal},
            {"compared", outcome.blocksCompared},
            {"differing", outcome.blocksDiffering}}},
          {"mcu_state", StandingAfterReadBack(outcome).state},
          {"mcu_device_information", information ? Json(*information) : Json(nullptr)}};
}

history::RecordChange ReadBackRecordChangeOf(const ReadBackFacts& readBack,
                                             const history::StateFolder& state) {
  const ReportedImage& image = readBack.image;
  const ReadBackOutcome& outcome = readBack.outcome;
  const std::optional<mcu::McuInformation>& mcu =
      outcome.mcuAfter ? outcome.mcuAfter : outcome.mcuBefore;
  const std::string serial = mcu ? RecordSerialOf(*mcu) : std::string();
  // An MCU that reports no serial has no record to prove anything by.
  if (!image.sha256 || serial.empty()) return {};
  if (outcome.Matches()) {
    return history::RecordChange::RunsVerifiedImage(
        serial,
        VerifiedImageRecord(readBack.time, readBack.device, image, DeviceInformationOf(outcome)));
  }
  const history::RecordRead current = state.Record(serial);
  const bool recordNamesIt = current.status == history::RecordRead::Status::kRead &&
                             current.record.lastUpdate &&
                             current.record.lastUpdate->sha256 == *image.sha256;
  history::RecordChange change;
  if (outcome.Compared() && recordNamesIt) {
    change.kind = history::RecordChange::Kind::kFlashChanged;
    change.serial = serial;
    change.change = {.time = readBack.time,
                     .imagePath = HistoryImagePath(image.path),
                     .imageSha256 = *image.sha256,
                     .result = std::string(ExitStatusOf(kExitReadBackDiffers).name)};
  }
  return change;
}

}  // namespace kmr4150::updater
