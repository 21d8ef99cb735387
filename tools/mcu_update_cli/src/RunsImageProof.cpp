#include "mcu_update_cli/RunsImageProof.h"

#include <algorithm>

#include "mcu_update_cli/McuText.h"
#include "update_history/UpdateHistory.h"

namespace kmr4150::updater {
namespace {

constexpr std::size_t kSerialField = 3;

RunsImageAnswer No(std::string reason) { return {RunsImage::kNo, std::move(reason)}; }
RunsImageAnswer Unknown(std::string reason) { return {RunsImage::kUnknown, std::move(reason)}; }

}  // namespace

std::string_view NameOf(RunsImage answer) {
  switch (answer) {
    case RunsImage::kYes:
      return "yes";
    case RunsImage::kNo:
      return "no";
    case RunsImage::kUnknown:
      break;
  }
  return "unknown";
}

bool IsBlankVersion(std::string_view version) {
  return std::all_of(version.begin(), version.end(),
                     [](char c) { return c == '\xFF' || c == '\0' || c == ' '; });
}

RunsImageAnswer ProveRunsImage(const ImageFacts& image, const mcu::McuInformation& mcu,
                               const history::RecordRead& record) {
  if (mcu.modeResult != 1) return Unknown("the MCU did not report its mode");
  if (mcu.mode == 1) return No("the MCU is in update mode");
  if (mcu.mode != 0) return Unknown("the MCU reports an unknown mode " + std::to_string(mcu.mode));
  if (mcu.deviceInfoResult != 1) return Unknown("the MCU did not report its device information");
  const std::string& running = mcu.deviceInfo[1];
  if (IsBlankVersion(running)) {
    return No("the MCU reports a blank version field: it holds no finished firmware");
  }
  if (!image.version || IsBlankVersion(*image.version)) {
    return Unknown("the image's version field is blank, so it cannot be told apart");
  }
  if (running != *image.version) {
    return No("the MCU reports version " + Printable(running) + ", the image holds " +
              Printable(*image.version));
  }
  if (!image.sha256) return Unknown("the image could not be read to take its SHA-256");
  switch (record.status) {
    case history::RecordRead::Status::kNone:
      return Unknown("no verified update of this vehicle is recorded");
    case history::RecordRead::Status::kDamaged:
      return Unknown("the firmware record " + record.reason);
    case history::RecordRead::Status::kRead:
      break;
  }
  const history::FirmwareRecord& last = record.record;
  if (last.flashChangedSince) {
    return Unknown("an update attempt at " + history::UtcText(last.flashChangedSince->time) + " (" +
                   last.flashChangedSince->result +
                   ") may have changed the flash since the last verified update");
  }
  // Without the serial, the record cannot tell this MCU from another one given the image.
  if (!last.mcuDeviceInformation) {
    return Unknown("the last verified update recorded no MCU serial: the MCU did not report its "
                   "device information after it");
  }
  const std::string& recorded = (*last.mcuDeviceInformation)[kSerialField];
  const std::string serial = Printable(mcu.deviceInfo[kSerialField]);
  if (recorded != serial) {
    return Unknown("the last verified update was of the MCU with serial " + recorded +
                   ", this one reports " + serial);
  }
  if (last.sha256 != *image.sha256) {
    const std::string other = last.version == Printable(*image.version)
                                  ? "another image with the same version text"
                                  : "another image, version " + last.version;
    return No("the last verified update (" + history::UtcText(last.time) + ") wrote " + other +
              ", SHA-256 " + last.sha256);
  }
  return {RunsImage::kYes, "the MCU runs its application and reports version " +
                               Printable(running) + ", which the verified update of " +
                               history::UtcText(last.time) + " wrote from this image"};
}

}  // namespace kmr4150::updater
