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

bool IsBlankField(std::string_view field) {
  return std::all_of(field.begin(), field.end(),
                     [](char c) { return c == '\xFF' || c == '\0' || c == ' '; });
}

std::string RecordSerialOf(const mcu::McuInformation& mcu) {
  if (!mcu.mode.value || !mcu.deviceInfo.value) return {};
  const std::string& serial = (*mcu.deviceInfo.value)[kSerialField];
  return IsBlankField(serial) ? std::string() : Printable(serial);
}

RunsImageAnswer ProveRunsImage(const ImageFacts& image, const mcu::McuInformation& mcu,
                               const history::RecordRead& record) {
  if (!mcu.mode.value) return Unknown("the MCU did not report its mode");
  const std::int32_t mode = *mcu.mode.value;
  if (mode == mcu::kMcuModeUpdate) return No("the MCU is in update mode");
  if (mode != mcu::kMcuModeApplication) {
    return Unknown("the MCU reports an unknown mode " + std::to_string(mode));
  }
  if (!mcu.deviceInfo.value) return Unknown("the MCU did not report its device information");
  const std::string& running = (*mcu.deviceInfo.value)[1];
  if (IsBlankField(running)) {
    return No("the MCU reports a blank version field: it holds no finished firmware");
  }
  if (!image.version || IsBlankField(*image.version)) {
    return Unknown("the image's version field is blank, so it cannot be told apart");
  }
  if (running != *image.version) {
    return No("the MCU reports version " + Printable(running) + ", the image holds " +
              Printable(*image.version));
  }
  if (!image.sha256) return Unknown("the image could not be read to take its SHA-256");
  const std::string serial = RecordSerialOf(mcu);
  if (serial.empty()) return Unknown("the MCU reports no serial");
  switch (record.status) {
    case history::RecordRead::Status::kNone:
      return Unknown("no verified update of this MCU (serial " + serial + ") is recorded");
    case history::RecordRead::Status::kDamaged:
      return Unknown("the firmware record " + record.reason);
    case history::RecordRead::Status::kRead:
      break;
  }
  if (const auto& mark = record.record.flashChangedSince) {
    const std::string result =
        mark->result == history::kAttemptUnderWay ? "which did not end" : mark->result;
    return Unknown("an update attempt at " + history::UtcText(mark->time) + " (" + result +
                   ") may have changed the flash since the last verified update");
  }
  // A record is named by its serial; this guards against one that was renamed or copied.
  if (record.record.serial != serial) {
    return Unknown("the firmware record is of the MCU with serial " + record.record.serial +
                   ", this one reports " + serial);
  }
  if (!record.record.lastUpdate) {
    return Unknown("no verified update of this MCU (serial " + serial + ") is recorded");
  }
  const history::FirmwareRecord& last = *record.record.lastUpdate;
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
