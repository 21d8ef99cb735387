#include "update_history/FirmwareRecord.h"

#include <nlohmann/json.hpp>

#include "files/RegularFileRead.h"

namespace kmr4150::history {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kFormat = "kmr4150-mcu-firmware-record 1";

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

}  // namespace

std::string RecordText(const FirmwareRecord& record) {
  Json information = nullptr;
  if (record.mcuDeviceInformation) information = *record.mcuDeviceInformation;
  Json change = nullptr;
  if (record.flashChangedSince) {
    change = {{"time", record.flashChangedSince->time},
              {"result", record.flashChangedSince->result}};
  }
  const Json document{
      {"format", kFormat},
      {"time", record.time},
      {"device", record.device},
      {"image", {{"sha256", record.sha256}, {"size", record.size}, {"version", record.version}}},
      {"signer_key_id", OptionalText(record.signerKeyId)},
      {"trusted_comment", OptionalText(record.trustedComment)},
      {"mcu_device_information", information},
      {"flash_changed_since", change}};
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

RecordRead ParseRecord(std::string_view text) {
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return Damaged("is no JSON object");
  std::string format;
  if (!Take(document, "format", format) || format != kFormat) {
    return Damaged("is no record of the format \"" + std::string(kFormat) + "\"");
  }
  RecordRead read{RecordRead::Status::kRead, {}, {}};
  FirmwareRecord& record = read.record;
  const auto image = document.find("image");
  if (!Take(document, "time", record.time) || !Take(document, "device", record.device) ||
      image == document.end() || !image->is_object() || !Take(*image, "sha256", record.sha256) ||
      !IsSha256(record.sha256) || !Take(*image, "size", record.size) ||
      !Take(*image, "version", record.version) ||
      !TakeOptionalText(document, "signer_key_id", record.signerKeyId) ||
      !TakeOptionalText(document, "trusted_comment", record.trustedComment)) {
    return Damaged("lacks the time, the device or the image's SHA-256, size or version");
  }
  if (const auto information = document.find("mcu_device_information");
      information != document.end() && !information->is_null()) {
    if (!information->is_array() || information->size() != 5) {
      return Damaged("has no five fields of device information");
    }
    std::array<std::string, 5> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!(*information)[i].is_string())
        return Damaged("has a device information field that is no text");
      fields[i] = (*information)[i].get<std::string>();
    }
    record.mcuDeviceInformation = fields;
  }
  if (const auto change = document.find("flash_changed_since");
      change != document.end() && !change->is_null()) {
    FirmwareRecord::FlashChange flashChange;
    if (!change->is_object() || !Take(*change, "time", flashChange.time) ||
        !Take(*change, "result", flashChange.result)) {
      return Damaged("has a \"flash_changed_since\" without its time and result");
    }
    record.flashChangedSince = flashChange;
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
