#include "mender/McuRecordReport.h"

#include <filesystem>
#include <string_view>

#include "update_history/StateFolder.h"

namespace kmr4150::mender {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kSerialField = 3;

// A field the MCU leaves unset, as the updater judges it: bytes 0x00, 0xFF and spaces only,
// here as the report prints them (bytes that do not print as \xNN, a backslash as \x5C).
bool IsBlank(std::string_view printable) {
  while (!printable.empty()) {
    if (printable.front() == ' ') {
      printable.remove_prefix(1);
    } else if (printable.starts_with("\\x00") || printable.starts_with("\\xFF")) {
      printable.remove_prefix(4);
    } else {
      return false;
    }
  }
  return true;
}

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The record's image, or an error when the record does not hold one as the updater writes it.
RecordedImage ImageOf(const Json& record, const std::string& path) {
  const Json::json_pointer update("/last_verified_update");
  if (!record.contains(update) || record.at(update).is_null()) return {"", {}};
  const Json::json_pointer sha256("/last_verified_update/image/sha256");
  if (!record.contains(sha256) || !record.at(sha256).is_string()) {
    return {std::nullopt, "the firmware record " + path + " names no image SHA-256"};
  }
  return {record.at(sha256).get<std::string>(), {}};
}

}  // namespace

ReportedSerial SerialOf(const Json& infoReport) {
  const Json::json_pointer answered("/mcu/answered");
  const Json::json_pointer serial("/mcu/device_information/" + std::to_string(kSerialField));
  if (!infoReport.is_object() || !infoReport.contains(answered) ||
      infoReport.at(answered) != true || !infoReport.contains(serial) ||
      !infoReport.at(serial).is_string()) {
    return {};
  }
  const std::string text = infoReport.at(serial).get<std::string>();
  return {true, IsBlank(text) ? std::string() : text};
}

RecordedImage LastVerifiedImageOf(const Json& historyReport, const std::string& serial) {
  const Json::json_pointer folderAt("/state_directory");
  const Json::json_pointer recordsAt("/records");
  if (!historyReport.is_object() || !historyReport.contains(folderAt) ||
      !historyReport.at(folderAt).is_string() || !historyReport.contains(recordsAt) ||
      !historyReport.at(recordsAt).is_array()) {
    return {std::nullopt, "the update history's report lists no firmware records"};
  }
  if (serial.empty()) return {"", {}};
  const history::StateFolder folder(historyReport.at(folderAt).get<std::string>());
  const std::string own = FileNameOf(folder.RecordPath(serial));
  const std::string single = FileNameOf(folder.SingleRecordPath());
  const Json* ownEntry = nullptr;
  const Json* singleEntry = nullptr;
  for (const Json& entry : historyReport.at(recordsAt)) {
    if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string()) {
      return {std::nullopt, "the update history's report lists a record without its path"};
    }
    const std::string name = FileNameOf(entry["path"].get<std::string>());
    if (name == own) ownEntry = &entry;
    if (name == single) singleEntry = &entry;
  }
  // As the updater reads them: the MCU's own record, else the single one when it may be its.
  const Json* entry = ownEntry ? ownEntry : singleEntry;
  if (!entry) return {"", {}};
  const std::string path = (*entry)["path"].get<std::string>();
  const Json record = entry->value("record", Json());
  if (!record.is_object()) {
    const Json why = entry->value("damaged", Json());
    return {std::nullopt, "the firmware record " + path + " " +
                              (why.is_string() ? why.get<std::string>() : "is damaged")};
  }
  if (entry == singleEntry && record.value("mcu_serial", Json()) != serial) {
    return {"", {}};
  }
  return ImageOf(record, path);
}

}  // namespace kmr4150::mender
