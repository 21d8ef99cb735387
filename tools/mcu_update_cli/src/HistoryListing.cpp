#include "mcu_update_cli/HistoryListing.h"

namespace kmr4150::updater {
namespace {

using history::Json;

std::string Text(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string RecordLine(const history::StateFolder::NamedRecord& named) {
  const history::RecordRead& read = named.read;
  if (read.status == history::RecordRead::Status::kDamaged) {
    return "The firmware record " + named.path + " " + read.reason + ".\n";
  }
  const history::McuRecord& record = read.record;
  std::string line = record.serial.empty() ? std::string(
                                                 "MCU of unknown serial (a record of an "
                                                 "older updater, which proves nothing)")
                                           : "MCU " + record.serial;
  if (const auto& last = record.lastUpdate) {
    line += ": last verified update " + history::UtcText(last->time) + ", version " +
            last->version + ", SHA-256 " + last->sha256;
    if (last->signerKeyId) line += ", key " + *last->signerKeyId;
    line += ", " + last->device;
  } else {
    line += ": no verified update";
  }
  line += "; security version " + std::to_string(record.securityVersion);
  if (const auto& mark = record.flashChangedSince) {
    line += "; the flash may have changed since (" + mark->result + " at " +
            history::UtcText(mark->time) + ", " + mark->imagePath + ")";
  }
  return line + "\n";
}

}  // namespace

std::string HistoryText(const history::HistoryRead& history,
                        const std::vector<history::StateFolder::NamedRecord>& records) {
  std::string text;
  for (const history::HistoryEntry& entry : history.entries) {
    text += history::UtcText(entry.time) + "  ";
    // A read-back (--verify) that matched ended with the status of an update that worked.
    if (Text(entry.fields, "command") == "verify") {
      text += "verify: " + (entry.status == 0 ? std::string("matches") : entry.result);
    } else {
      text += entry.result;
    }
    const auto image = entry.fields.find("image");
    if (image != entry.fields.end() && image->is_object()) {
      text += "  " + Text(*image, "path");
      if (const std::string version = Text(*image, "version"); !version.empty()) {
        text += "  version " + version;
      }
      if (const std::string sha256 = Text(*image, "sha256"); !sha256.empty()) {
        text += "  SHA-256 " + sha256;
      }
    }
    if (const std::string key = Text(entry.fields, "signer_key_id"); !key.empty()) {
      text += "  key " + key;
    }
    if (const std::string device = Text(entry.fields, "device"); !device.empty()) {
      text += "  " + device;
    }
    text += "\n";
  }
  if (history.entries.empty()) text += "No update attempt is recorded.\n";
  if (records.empty()) text += "No verified update is recorded.\n";
  for (const auto& record : records) text += RecordLine(record);
  return text;
}

std::string DamagedHistoryAdvice(const std::string& path) {
  return "Every update is refused until it is dealt with: keep it for a look (mv " + path + " " +
         path +
         ".damaged), and the next update starts a new history; kmr4150-mcu-update "
         "--history lists the entries that can still be read";
}

}  // namespace kmr4150::updater
