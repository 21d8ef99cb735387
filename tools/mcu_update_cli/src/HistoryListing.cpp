#include "mcu_update_cli/HistoryListing.h"

namespace kmr4150::updater {
namespace {

using history::Json;

std::string Text(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string RecordLine(const history::RecordRead& read) {
  switch (read.status) {
    case history::RecordRead::Status::kNone:
      return "No verified update is recorded.\n";
    case history::RecordRead::Status::kDamaged:
      return "The firmware record " + read.reason + ".\n";
    case history::RecordRead::Status::kRead:
      break;
  }
  const history::FirmwareRecord& record = read.record;
  std::string line = "Last verified update: " + history::UtcText(record.time) + ", version " +
                     record.version + ", SHA-256 " + record.sha256;
  if (record.signerKeyId) line += ", key " + *record.signerKeyId;
  line += ", " + record.device;
  if (record.flashChangedSince) {
    line += "; the flash may have changed since (" + record.flashChangedSince->result + " at " +
            history::UtcText(record.flashChangedSince->time) + ")";
  }
  return line + "\n";
}

}  // namespace

std::string HistoryText(const history::HistoryRead& history, const history::RecordRead& record) {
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
  return text + RecordLine(record);
}

}  // namespace kmr4150::updater
