// What the vehicle knows of one MCU's flash, kept per MCU serial as one JSON object replaced
// whole: the last verified update (the image's SHA-256, size, version text and security
// version, the key that signed it, the MCU's device information and the time), the highest
// security version the MCU was given, and the mark of an attempt that may have changed the flash
// since. The mark is written before an attempt erases the flash and cleared only by a verified
// finish, so an attempt that dies on the way leaves it behind.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kmr4150::history {

inline constexpr std::size_t kRecordBytes = 65536;

// An update that verified and finished: the MCU verifiably runs this image.
struct FirmwareRecord {
  std::int64_t time = 0;  // seconds since the epoch
  std::string device;
  std::string sha256;  // lower-case hexadecimal
  std::uint64_t size = 0;
  std::string version;                // the version text, bytes that do not print as \xNN
  std::uint64_t securityVersion = 0;  // of its signed trusted comment; 0 without one
  std::optional<std::string> signerKeyId{};
  std::optional<std::string> trustedComment{};
  // The MCU's five device-information fields as it gave them after the update, printable.
  std::optional<std::array<std::string, 5>> mcuDeviceInformation{};
};

// An attempt that may have changed the flash since the last verified update.
struct FlashChange {
  std::int64_t time = 0;  // when it began
  std::string imagePath;
  std::string imageSha256;
  // The attempt's status name once it ended ("write_failed"); kAttemptUnderWay until then, so an
  // attempt that died keeps that.
  std::string result;
};

inline constexpr std::string_view kAttemptUnderWay = "under_way";

struct McuRecord {
  // The MCU's serial, printable; empty only in a record of an older updater that named no MCU.
  std::string serial;
  std::optional<FirmwareRecord> lastUpdate{};
  // The highest security version this MCU was given by a verified update.
  std::uint64_t securityVersion = 0;
  std::optional<FlashChange> flashChangedSince{};
};

std::string RecordText(const McuRecord& record);

struct RecordRead {
  enum class Status { kRead, kNone, kDamaged };
  Status status = Status::kDamaged;
  McuRecord record;    // for kRead
  std::string reason;  // for kDamaged
};

// Reads both the record of one MCU and the single record of older updaters (format 1), whose
// serial is the fourth device-information field it holds.
RecordRead ParseRecord(std::string_view text);
RecordRead ReadRecord(const std::string& path);

}  // namespace kmr4150::history
