// What an update attempt leaves on the vehicle: its line in the update history (and the
// journal), and on its MCU's firmware record the mark written before the erase, replaced by the
// verified update once it finished.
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
  std::optional<std::string> signatureText{};          // the signature file as it was checked
  std::optional<std::string> signatureUncheckedWhy{};  // of an image flashed unchecked
  // Of the signed trusted comment; none for an image whose signature was not checked.
  std::optional<std::uint64_t> securityVersion{};
  bool allowOlder = false;  // --allow-older
  // The MCU's serial as its record is named; empty while unknown or when the MCU reports none.
  std::string mcuSerial{};
  // The mark written on the MCU's record before anything could change it, and the one it held.
  std::optional<history::FlashChange> mark{};
  std::optional<history::FlashChange> markBefore{};
  UpdateOutcome outcome{};
  ReportResult result{};
};

// The image's path as the history and the record keep it: absolute, so that it means the same
// whatever folder the updater ran in.
std::string HistoryImagePath(const std::string& path);

// The history's entry: time, result (the exit status's name), status, message, device, image
// (path made absolute, size, sha256, version, security_version), signer_key_id,
// trusted_comment, allow_older, stop_held_back (the phase a stop came in, or null), mcu_serial,
// mcu_state and mcu_device_information (the MCU's five fields at the end, when it was asked).
history::Json HistoryEntryOf(const AttemptFacts& attempt);

// The MCU's five device-information fields, printable, when it answered them.
std::optional<std::array<std::string, 5>> RecordedDeviceInformation(
    const std::optional<mcu::McuInformation>& mcu);
// The entry's "image": path, size, sha256 and version (null when unknown).
history::Json HistoryImageOf(const ReportedImage& image);
// The version text as the record keeps it: printable, empty when the image holds none.
std::string RecordedVersion(const ReportedImage& image);
// A text as the entries keep it: null when there is none.
history::Json TextOrNull(const std::optional<std::string>& text);
// `image` with what the check of its signature (`trusted`'s) found, as the reports name it.
ReportedImage WithSignature(ReportedImage image, const AttemptFacts& trusted);
// The record of an image (with its sha256) that the MCU verifiably runs, whether an update
// wrote it or a read-back found it, with the MCU's fields as it gave them last.
history::FirmwareRecord VerifiedImageRecord(
    std::int64_t time, const std::string& device, const ReportedImage& image,
    std::optional<std::array<std::string, 5>> mcuDeviceInformation);

// After an attempt that marked its MCU's record: a finished update (restarted or not) is
// recorded as what the MCU verifiably runs; one that sent no erase takes its mark back; any
// other leaves the mark, with its result. An attempt that wrote no mark changes nothing.
history::RecordChange RecordChangeOf(const AttemptFacts& attempt);

}  // namespace kmr4150::updater
