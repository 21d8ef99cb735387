// What an update attempt leaves on the vehicle: its line in the update history (and the
// journal), and for an update that verified and finished, the firmware record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "mcu_update_cli/UpdateDriver.h"
#include "mcu_update_cli/UpdateReport.h"
#include "update_history/StateFolder.h"

namespace kmr4150::updater {

struct AttemptFacts {
  std::int64_t time = 0;  // seconds since the epoch, at its end
  std::string device{};
  // Its SHA-256 is of the bytes that were checked; none when they could not be read.
  ReportedImage image{};
  std::optional<std::string> signerKeyId{};
  std::optional<std::string> trustedComment{};
  std::optional<std::string> signatureUncheckedWhy{};  // of an image flashed unchecked
  UpdateOutcome outcome{};
  ReportResult result{};
};

// The history's entry: time, result (the exit status's name), status, message, device, image
// (path, size, sha256, version), signer_key_id, trusted_comment, mcu_state and
// mcu_device_information (the MCU's five fields at the end, when it was asked).
history::Json HistoryEntryOf(const AttemptFacts& attempt);

// The MCU's five device-information fields, printable, when it answered them.
std::optional<std::array<std::string, 5>> RecordedDeviceInformation(
    const std::optional<mcu::McuInformation>& mcu);
// The entry's "image": path, size, sha256 and version (null when unknown).
history::Json HistoryImageOf(const ReportedImage& image);
// The version text as the record keeps it: printable, empty when the image holds none.
std::string RecordedVersion(const ReportedImage& image);

// A finished update (restarted or not) replaces the record; an attempt that may have changed
// the flash without finishing marks it; any other changes nothing.
history::RecordChange RecordChangeOf(const AttemptFacts& attempt);

}  // namespace kmr4150::updater
