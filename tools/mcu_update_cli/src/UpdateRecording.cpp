#include "mcu_update_cli/UpdateRecording.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "mcu_update_cli/McuStanding.h"
#include "mcu_update_cli/McuText.h"

namespace kmr4150::updater {
namespace {

using history::Json;

// The states in which the flash is as it was: no erase was sent.
constexpr std::array<std::string_view, 4> kFlashUnchangedStates{"untouched", "unchanged",
                                                                "update_mode", "maybe_update_mode"};

}  // namespace

Json TextOrNull(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

ReportedImage WithSignature(ReportedImage image, const AttemptFacts& trusted) {
  image.signerKeyId = trusted.signerKeyId;
  image.trustedComment = trusted.trustedComment;
  image.signatureUncheckedWhy = trusted.signatureUncheckedWhy;
  image.securityVersion = trusted.securityVersion;
  return image;
}

history::FirmwareRecord VerifiedImageRecord(
    std::int64_t time, const std::string& device, const ReportedImage& image,
    std::optional<std::array<std::string, 5>> mcuDeviceInformation) {
  return {.time = time,
          .device = device,
          .sha256 = image.sha256.value_or(""),
          .size = image.size,
          .version = RecordedVersion(image),
          .securityVersion = image.securityVersion.value_or(0),
          .signerKeyId = image.signerKeyId,
          .trustedComment = image.trustedComment,
          .mcuDeviceInformation = std::move(mcuDeviceInformation)};
}

std::optional<std::array<std::string, 5>> RecordedDeviceInformation(
    const std::optional<mcu::McuInformation>& mcu) {
  if (!mcu || !mcu->mode.value || !mcu->deviceInfo.value) return std::nullopt;
  const std::array<std::string, 5>& reported = *mcu->deviceInfo.value;
  std::array<std::string, 5> fields;
  std::transform(reported.begin(), reported.end(), fields.begin(), Printable);
  return fields;
}

Json HistoryImageOf(const ReportedImage& image) {
  return {{"path", HistoryImagePath(image.path)},
          {"size", image.size},
          {"sha256", TextOrNull(image.sha256)},
          {"version", image.version ? Json(RecordedVersion(image)) : Json(nullptr)}};
}

std::string RecordedVersion(const ReportedImage& image) {
  return image.version ? Printable(*image.version) : std::string();
}

std::string HistoryImagePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error || path.empty() ? path : absolute.lexically_normal().string();
}

Json HistoryEntryOf(const AttemptFacts& attempt) {
  const auto information = RecordedDeviceInformation(attempt.outcome.mcuAfter);
  const auto& heldBack = attempt.outcome.stopHeldBackIn;
  Json image = HistoryImageOf(attempt.image);
  image["security_version"] =
      attempt.securityVersion ? Json(*attempt.securityVersion) : Json(nullptr);
  return {{"time", attempt.time},
          {"result", ExitStatusOf(attempt.result.status).name},
          {"status", static_cast<int>(attempt.result.status)},
          {"message", attempt.result.message},
          {"device", attempt.device},
          {"image", image},
          {"signer_key_id", TextOrNull(attempt.signerKeyId)},
          {"trusted_comment", TextOrNull(attempt.trustedComment)},
          {"allow_older", attempt.allowOlder},
          {"stop_held_back", heldBack ? Json(NameOf(*heldBack)) : Json(nullptr)},
          {"mcu_serial", attempt.mcuSerial.empty() ? Json(nullptr) : Json(attempt.mcuSerial)},
          {"mcu_state", StandingAfter(attempt.outcome).state},
          {"mcu_device_information", information ? Json(*information) : Json(nullptr)}};
}

history::RecordChange RecordChangeOf(const AttemptFacts& attempt) {
  history::RecordChange change;
  if (!attempt.mark || attempt.mcuSerial.empty()) return change;
  const std::string_view state = StandingAfter(attempt.outcome).state;
  // An MCU whose answer to the restart was lost has finished its update all the same.
  const bool finished = state == "updated" || state == "finished" || state == "maybe_restarted";
  if (finished && attempt.image.sha256) {
    return history::RecordChange::RunsVerifiedImage(
        attempt.mcuSerial,
        VerifiedImageRecord(attempt.time, attempt.device, WithSignature(attempt.image, attempt),
                            RecordedDeviceInformation(attempt.outcome.mcuAfter)));
  }
  change.serial = attempt.mcuSerial;
  if (std::find(kFlashUnchangedStates.begin(), kFlashUnchangedStates.end(), state) !=
      kFlashUnchangedStates.end()) {
    change.kind = history::RecordChange::Kind::kFlashUnchanged;
    change.before = attempt.markBefore;
  } else {
    change.kind = history::RecordChange::Kind::kFlashChanged;
    change.change = *attempt.mark;
    change.change.result = std::string(ExitStatusOf(attempt.result.status).name);
  }
  return change;
}

}  // namespace kmr4150::updater
