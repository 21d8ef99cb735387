#pragma once

#include <cstdint>
#include <string>

namespace kmr4150 {

// What the "Event" and "Battery" pages show of the board's notifications and of the sleep
// key's suspend, each a kind of its own in the journal.
enum class EventKind {
  kBatteryAlarm,  // value: the alarm's code as the device library passed it
  kSystemAlarm,   // value: the alarm's flags as the device library passed them
  kSleepKey,
  kSuspended,      // "The system is suspended."
  kSuspendFailed,  // "Suspend Failed!!!"
};

struct JournalEvent {
  EventKind kind;
  std::string message;     // the text as the page shows it (UTF-8)
  std::int32_t value = 0;  // see EventKind
  bool operator==(const JournalEvent&) const = default;
};

// Where the pages record what they show, at the moment they add it, so that the history
// outlives the program; the program records into the system journal, tests record for
// themselves. Record never fails: where no journal takes the event, it is lost to the journal
// only.
class EventJournal {
 public:
  virtual ~EventJournal() = default;
  virtual void Record(const JournalEvent& event) = 0;
};

}  // namespace kmr4150
