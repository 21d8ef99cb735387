#include "SystemdEventJournal.h"

#include <syslog.h>
#include <systemd/sd-journal.h>

namespace kmr4150 {
namespace {

struct KindFields {
  const char* messageId;  // fixed for the kind, so that a query finds it in any version
  int priority;
  const char* valueField;  // the field of JournalEvent::value, or nullptr
};

KindFields FieldsOf(EventKind kind) {
  switch (kind) {
    case EventKind::kBatteryAlarm:
      return {"479088eb22a6421ebc1582cc6b1c6246", LOG_WARNING, "KMR4150_BATTERY_ALARM_CODE"};
    case EventKind::kSystemAlarm:
      return {"4cf7eb692a774f8f9e3794e7d223c30d", LOG_WARNING, "KMR4150_SYSTEM_ALARM_FLAGS"};
    case EventKind::kSleepKey:
      return {"e0942751bffe4a669e860e42c6ab249c", LOG_NOTICE, nullptr};
    case EventKind::kSuspended:
      return {"2552a247a1024263b02cf64db1df7e2c", LOG_INFO, nullptr};
    case EventKind::kSuspendFailed:
      return {"a7022e8be69549dd81e20ecb49430c4e", LOG_ERR, nullptr};
  }
  return {"", LOG_INFO, nullptr};
}

}  // namespace

void SystemdEventJournal::Record(const JournalEvent& event) {
  const KindFields fields = FieldsOf(event.kind);
  // Without a journal (no socket) the call fails at once; the event then stays on its page.
  if (fields.valueField != nullptr) {
    sd_journal_send("MESSAGE=%s", event.message.c_str(), "MESSAGE_ID=%s", fields.messageId,
                    "PRIORITY=%d", fields.priority, "SYSLOG_IDENTIFIER=%s", kIdentifier, "%s=%d",
                    fields.valueField, static_cast<int>(event.value), nullptr);
  } else {
    sd_journal_send("MESSAGE=%s", event.message.c_str(), "MESSAGE_ID=%s", fields.messageId,
                    "PRIORITY=%d", fields.priority, "SYSLOG_IDENTIFIER=%s", kIdentifier, nullptr);
  }
}

}  // namespace kmr4150
