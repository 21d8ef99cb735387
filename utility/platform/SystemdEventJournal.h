#pragma once

#include "EventJournal.h"

namespace kmr4150 {

// Records into the system journal through libsystemd, with the identifier KMR4150_Utility,
// a MESSAGE_ID and a priority per kind, and the alarm's code (KMR4150_BATTERY_ALARM_CODE) or
// flags (KMR4150_SYSTEM_ALARM_FLAGS) as fields of their own.
class SystemdEventJournal final : public EventJournal {
 public:
  static constexpr const char* kIdentifier = "KMR4150_Utility";

  void Record(const JournalEvent& event) override;
};

}  // namespace kmr4150
