// What the updater's reports say of one MCU's firmware record, as the firmware module and the
// inventory read them: the serial that names the record (kmr4150-mcu-update --info --json) and
// the image its last verified update wrote (--history --json, one record per MCU serial).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kmr4150::mender {

struct ReportedSerial {
  // False when the MCU did not report its mode and device information: its serial is unknown.
  bool answered = false;
  // Printable, as the record's mcu_serial holds it; empty when the MCU reports no serial or a
  // blank one (bytes 0x00, 0xFF and spaces only): such an MCU has no record.
  std::string serial;
};

// The serial in an --info report's mcu.device_information[3].
ReportedSerial SerialOf(const nlohmann::json& infoReport);

struct RecordedImage {
  // The SHA-256 of the image the last verified update of the MCU wrote; "" when it has no record
  // or its record holds no verified update. nullopt when the report cannot tell (see `error`).
  std::optional<std::string> sha256;
  // Why not: the report holds no record list, or the MCU's record is damaged.
  std::string error;
};

// The image of the record of the MCU with `serial` in a --history report: its own record, else
// the single record of older updaters when that names it. A damaged record that may be the MCU's
// (its own, or the single record) is an error, never "no record".
RecordedImage LastVerifiedImageOf(const nlohmann::json& historyReport, const std::string& serial);

}  // namespace kmr4150::mender
