// Record of every device call, for tests that check what a program asked of the board.
#pragma once

#include "KMR4150SimControl.h"

#include <vector>

namespace kmr4150::board {

class Journal {
 public:
  void record(sim::JournalEntry entry) { entries_.push_back(std::move(entry)); }
  const std::vector<sim::JournalEntry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

 private:
  std::vector<sim::JournalEntry> entries_;
};

}  // namespace kmr4150::board
