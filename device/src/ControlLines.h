// Cuts the bytes a client of the control socket sends into command lines, whatever pieces they
// come in: a line ends at '\n', with a '\r' before it dropped. A line longer than the limit is
// given once as too long, as soon as it passes the limit, and the rest of it is skipped.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kmr4150::board {

class ControlLines {
 public:
  struct Line {
    std::string text;
    bool tooLong = false;  // text is then empty
  };

  explicit ControlLines(std::size_t maxLength) : maxLength_(maxLength) {}

  void Add(std::string_view bytes);
  // The next line complete in what was added, in order; nullopt until more bytes come.
  std::optional<Line> Next();

 private:
  std::size_t maxLength_;
  std::string partial_;    // the line so far, never longer than maxLength_
  bool skipping_ = false;  // inside a line that was too long, until its newline
  std::deque<Line> complete_;
};

}  // namespace kmr4150::board
