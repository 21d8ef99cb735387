#include "mcu_update_cli/HistoryJournal.h"

#include <sys/uio.h>
#include <systemd/sd-journal.h>

namespace kmr4150::updater {
namespace {

using history::Json;

// The entry's member at `path` as a text: texts as they are, numbers written out; empty when
// it is missing or null.
std::string Member(const Json& entry, std::initializer_list<const char*> path) {
  const Json* value = &entry;
  for (const char* key : path) {
    if (!value->is_object() || !value->contains(key)) return {};
    value = &(*value)[key];
  }
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return value->dump();
  return {};
}

}  // namespace

std::vector<std::string> JournalFields(const Json& entry) {
  const std::string result = Member(entry, {"result"});
  std::vector<std::string> fields{
      "MESSAGE=MCU firmware update " + result + ": " + Member(entry, {"message"}),
      std::string("PRIORITY=") + (Member(entry, {"status"}) == "0" ? "6" : "3"),
      "SYSLOG_IDENTIFIER=kmr4150-mcu-update"};
  const std::pair<const char*, std::initializer_list<const char*>> kFields[] = {
      {"KMR4150_RESULT", {"result"}},
      {"KMR4150_STATUS", {"status"}},
      {"KMR4150_DEVICE", {"device"}},
      {"KMR4150_IMAGE_PATH", {"image", "path"}},
      {"KMR4150_IMAGE_SHA256", {"image", "sha256"}},
      {"KMR4150_IMAGE_SIZE", {"image", "size"}},
      {"KMR4150_IMAGE_VERSION", {"image", "version"}},
      {"KMR4150_SIGNER_KEY_ID", {"signer_key_id"}},
      {"KMR4150_TRUSTED_COMMENT", {"trusted_comment"}},
      {"KMR4150_MCU_STATE", {"mcu_state"}},
  };
  for (const auto& [name, path] : kFields) {
    const std::string value = Member(entry, path);
    if (!value.empty()) fields.push_back(std::string(name) + "=" + value);
  }
  return fields;
}

void SendToJournal(std::span<const std::string> fields) {
  std::vector<iovec> vectors;
  for (const std::string& field : fields) {
    vectors.push_back({const_cast<char*>(field.data()), field.size()});
  }
  // A machine without journald answers with an error, which changes nothing for the update.
  sd_journal_sendv(vectors.data(), static_cast<int>(vectors.size()));
}

}  // namespace kmr4150::updater
