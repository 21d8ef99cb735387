#pragma once

#include <chrono>
#include <cstddef>

namespace kmr4150::mcusim {

// Keeps the schedule of one direction of the serial line at 115200 baud, ten bits a byte:
// a byte cannot finish crossing the line before the one ahead of it has.
class LinePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr long long kBitsPerSecond = 115200;
  static constexpr long long kBitsPerByte = 10;

  static Clock::duration TimeOf(std::size_t byteCount);

  // Starts `count` bytes no earlier than `earliest`; returns when their last one has crossed.
  Clock::time_point Schedule(std::size_t count, Clock::time_point earliest);
  // When byte `index` of the run last scheduled has crossed the line.
  Clock::time_point CrossedAt(std::size_t index) const;

 private:
  Clock::time_point runStart_{};
  Clock::time_point lineFreeAt_{};
};

}  // namespace kmr4150::mcusim
