// What the last verified update of this vehicle wrote into its MCU, kept as one JSON object
// replaced whole: the image's SHA-256, size and version text, the key that signed it, the MCU's
// device information and the time. An attempt after it that may have changed the flash without
// finishing marks it, since the flash no longer holds what it says.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kmr4150::history {

inline constexpr std::size_t kRecordBytes = 65536;

struct FirmwareRecord {
  std::int64_t time = 0;  // seconds since the epoch
  std::string device;
  std::string sha256;  // lower-case hexadecimal
  std::uint64_t size = 0;
  std::string version;  // the version text, bytes that do not print as \xNN
  std::optional<std::string> signerKeyId{};
  std::optional<std::string> trustedComment{};
  // The MCU's five device-information fields as it gave them after the update, printable.
  std::optional<std::array<std::string, 5>> mcuDeviceInformation{};

  // Set once an attempt after this update may have changed the flash without finishing.
  struct FlashChange {
    std::int64_t time = 0;
    std::string result;  // the attempt's status name, e.g. "write_failed"
  };
  std::optional<FlashChange> flashChangedSince{};
};

std::string RecordText(const FirmwareRecord& record);

struct RecordRead {
  enum class Status { kRead, kNone, kDamaged };
  Status status = Status::kDamaged;
  FirmwareRecord record;  // for kRead
  std::string reason;     // for kDamaged
};

RecordRead ParseRecord(std::string_view text);
RecordRead ReadRecord(const std::string& path);

}  // namespace kmr4150::history
