#pragma once

#include <vector>

#include "platform/EventJournal.h"

namespace kmr4150::test {

// Keeps what the pages record, in order, in place of the system journal.
class RecordingEventJournal final : public EventJournal {
 public:
  void Record(const JournalEvent& event) override { events.push_back(event); }

  std::vector<JournalEvent> events;
};

}  // namespace kmr4150::test
