// Record of every device call, for tests that check what a program asked of the board.
#pragma once

#include <deque>
#include <vector>

#include "KMR4150SimControl.h"

namespace kmr4150::board {

// Keeps the latest kCapacity calls, so a program polling the board for hours
// does not grow without bound.
class Journal {
 public:
  static constexpr std::size_t kCapacity = 100000;

  void Record(sim::JournalEntry entry) {
    if (entries_.size() == kCapacity) entries_.pop_front();
    entries_.push_back(std::move(entry));
  }
  std::vector<sim::JournalEntry> Entries() const { return {entries_.begin(), entries_.end()}; }
  void Clear() { entries_.clear(); }

 private:
  std::deque<sim::JournalEntry> entries_;
};

}  // namespace kmr4150::board
