#include "mcu_update_cli/HistoryJournal.h"

#include <sys/uio.h>
#include <systemd/sd-journal.h>

namespace kmr4150::updater {
namespace {

using history::Json;

// A journal field and where the entry holds it: a member, or a member of the object `within`.
struct JournalField {
  const char* name;
  const char* key;
  const char* within = nullptr;
};

constexpr JournalField kFields[] = {
    {"KMR4150_RESULT", "result"},
    {"KMR4150_STATUS", "status"},
    {"KMR4150_DEVICE", "device"},
    {"KMR4150_IMAGE_PATH", "path", "image"},
    {"KMR4150_IMAGE_SHA256", "sha256", "image"},
    {"KMR4150_IMAGE_SIZE", "size", "image"},
    {"KMR4150_IMAGE_VERSION", "version", "image"},
    {"KMR4150_SIGNER_KEY_ID", "signer_key_id"},
    {"KMR4150_TRUSTED_COMMENT", "trusted_comment"},
    {"KMR4150_SECURITY_VERSION", "security_version", "image"},
    {"KMR4150_ALLOW_OLDER", "allow_older"},
    {"KMR4150_MCU_SERIAL", "mcu_serial"},
    {"KMR4150_MCU_STATE", "mcu_state"},
};

// The entry's member `key` (of its object `within`) as a text: texts as they are, numbers and
// true or false written out; empty when it is missing or null.
std::string Member(const Json& entry, const char* key, const char* within = nullptr) {
  const Json* value = &entry;
  for (const char* name : {within, key}) {
    if (name == nullptr) continue;
    if (!value->is_object() || !value->contains(name)) return {};
    value = &(*value)[name];
  }
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number() || value->is_boolean()) return value->dump();
  return {};
}

}  // namespace

std::vector<std::string> JournalFields(const Json& entry) {
  std::vector<std::string> fields{
      "MESSAGE=MCU firmware update " + Member(entry, "result") + ": " + Member(entry, "message"),
      std::string("PRIORITY=") + (Member(entry, "status") == "0" ? "6" : "3"),
      "SYSLOG_IDENTIFIER=kmr4150-mcu-update"};
  for (const JournalField& field : kFields) {
    const std::string value = Member(entry, field.key, field.within);
    if (!value.empty()) fields.push_back(std::string(field.name) + "=" + value);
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
