#include "ControlLines.h"

namespace kmr4150::board {

void ControlLines::Add(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\n') {
      if (!skipping_) {
        if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
        complete_.push_back({std::move(partial_), false});
      }
      partial_.clear();
      skipping_ = false;
    } else if (!skipping_) {
      if (partial_.size() == maxLength_) {
        complete_.push_back({{}, true});
        partial_.clear();
        skipping_ = true;
      } else {
        partial_.push_back(c);
      }
    }
  }
}

std::optional<ControlLines::Line> ControlLines::Next() {
  if (complete_.empty()) return std::nullopt;
  Line line = std::move(complete_.front());
  complete_.pop_front();
  return line;
}

}  // namespace kmr4150::board
