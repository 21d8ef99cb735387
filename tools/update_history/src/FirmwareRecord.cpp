#include "update_history/FirmwareRecord.h"

#include <nlohmann/json.hpp>

#include "files/RegularFileRead.h"

namespace kmr4150::history {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kFormat = "kmr4150-mcu-firmware-record 2";
// The single record of older updaters: one verified update at the top level, no serial of its
// own, no security version.
constexpr std::string_view kSingleRecordFormat = "kmr4150-mcu-firmware-record 1";
constexpr std::size_t kSerialField = 3;

Json OptionalText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

RecordRead Damaged(std::string reason) { return {RecordRead::Status::kDamaged, {}, reason}; }

// The member `key` of `object` as a `Value`; false when it is missing or of another kind.
template <typename Value>
bool Take(const Json& object, const char* key, Value& value) {
  const auto found = object.find(key);
  if (found == object.end()) return false;
  if constexpr (std::is_same_v<Value, std::string>) {
    if (!found->is_string()) return false;
  } else if constexpr (std::is_unsigned_v<Value>) {
    if (!found->is_number_unsigned()) return false;
  } else {
    if (!found->is_number_integer()) return false;
  }
  value = found->get<Value>();
  return true;
}

bool TakeOptionalText(const Json& object, const char* key, std::optional<std::string>& value) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return found != object.end();
  if (!found->is_string()) return false;
  value = found->get<std::string>();
  return true;
}

bool IsSha256(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The member `key` of `object` when it is an object; null when it is null or missing.
const Json* Member(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

Json UpdateJson(const FirmwareRecord& update) {
  Json information = nullptr;
  if (update.mcuDeviceInformation) information = *update.mcuDeviceInformation;
  return {{"time", update.time},
          {"device", update.device},
          {"image",
           {{"sha256", update.sha256},
            {"size", update.size},
            {"version", update.version},
            {"security_version", update.securityVersion}}},
          {"signer_key_id", OptionalText(update.signerKeyId)},
          {"trusted_comment", OptionalText(update.trustedComment)},
          {"mcu_device_information", information}};
}

// The verified update in `object`; empty with `reason` set when it is not one.
std::optional<FirmwareRecord> ParseUpdate(const Json& object, bool withSecurityVersion,
                                          std::string& reason) {
  FirmwareRecord update;
  const Json* image = Member(object, "image");
  if (!object.is_object() || !Take(object, "time", update.time) ||
      !Take(object, "device", update.device) || image == nullptr || !image->is_object() ||
      !Take(*image, "sha256", update.sha256) || !IsSha256(update.sha256) ||
      !Take(*image, "size", update.size) || !Take(*image, "version", update.version) ||
      (withSecurityVersion && !Take(*image, "security_version", update.securityVersion)) ||
      !TakeOptionalText(object, "signer_key_id", update.signerKeyId) ||
      !TakeOptionalText(object, "trusted_comment", update.trustedComment)) {
    reason = "lacks the time, the device or the image's SHA-256, size, version or security version";
    return std::nullopt;
  }
  if (const Json* information = Member(object, "mcu_device_information")) {
    if (!information->is_array() || information->size() != 5) {
      reason = "has no five fields of device information";
      return std::nullopt;
    }
    std::array<std::string, 5> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!(*information)[i].is_string()) {
        reason = "has a device information field that is no text";
        return std::nullopt;
      }
      fields[i] = (*information)[i].get<std::string>();
    }
    update.mcuDeviceInformation = fields;
  }
  return update;
}

// The mark in `object` (null: none); false when it is malformed. The single record's mark
// names no image.
bool ParseFlashChange(const Json& document, bool withImage, std::optional<FlashChange>& mark) {
  const Json* change = Member(document, "flash_changed_since");
  if (change == nullptr) return true;
  FlashChange read;
  if (!change->is_object() || !Take(*change, "time", read.time) ||
      !Take(*change, "result", read.result)) {
    return false;
  }
  if (withImage) {
    const Json* image = Member(*change, "image");
    if (image == nullptr || !image->is_object() || !Take(*image, "path", read.imagePath) ||
        !Take(*image, "sha256", read.imageSha256)) {
      return false;
    }
  }
  mark = read;
  return true;
}

RecordRead ParseSingleRecord(const Json& document) {
  RecordRead read{RecordRead::Status::kRead, {}, {}};
  std::string reason;
  read.record.lastUpdate = ParseUpdate(document, false, reason);
  if (!read.record.lastUpdate) return Damaged(reason);
  if (read.record.lastUpdate->mcuDeviceInformation) {
    read.record.serial = (*read.record.lastUpdate->mcuDeviceInformation)[kSerialField];
  }
  if (!ParseFlashChange(document, false, read.record.flashChangedSince)) {
    return Damaged("has a \"flash_changed_since\" without its time and result");
  }
  return read;
}

}  // namespace

std::string RecordText(const McuRecord& record) {
  Json change = nullptr;
  if (const auto& mark = record.flashChangedSince) {
    change = {{"time", mark->time},
              {"result", mark->result},
              {"image", {{"path", mark->imagePath}, {"sha256", mark->imageSha256}}}};
  }
  const Json document{
      {"format", kFormat},
      {"mcu_serial", record.serial},
      {"security_version", record.securityVersion},
      {"last_verified_update", record.lastUpdate ? UpdateJson(*record.lastUpdate) : Json(nullptr)},
      {"flash_changed_since", change}};
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

RecordRead ParseRecord(std::string_view text) {
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return Damaged("is no JSON object");
  std::string format;
  if (Take(document, "format", format) && format == kSingleRecordFormat) {
    return ParseSingleRecord(document);
  }
  if (format != kFormat)
    return Damaged("is no record of the format \"" + std::string(kFormat) + "\"");
  RecordRead read{RecordRead::Status::kRead, {}, {}};
  McuRecord& record = read.record;
  if (!Take(document, "mcu_serial", record.serial) || record.serial.empty() ||
      !Take(document, "security_version", record.securityVersion)) {
    return Damaged("lacks the MCU's serial or its security version");
  }
  if (const Json* update = Member(document, "last_verified_update")) {
    std::string reason;
    record.lastUpdate = ParseUpdate(*update, true, reason);
    if (!record.lastUpdate) return Damaged("has a last verified update that " + reason);
  }
  if (!ParseFlashChange(document, true, record.flashChangedSince)) {
    return Damaged("has a \"flash_changed_since\" without its time, result and image");
  }
  return read;
}

RecordRead ReadRecord(const std::string& path) {
  const files::FileRead file = files::ReadRegularFile(path, kRecordBytes);
  if (file.status == files::FileRead::Status::kMissing) return {RecordRead::Status::kNone, {}, {}};
  if (!file.Read()) return Damaged(file.reason);
  return ParseRecord(file.content);
}

}  // namespace kmr4150::history
