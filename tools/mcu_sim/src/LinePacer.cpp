/*
 * Works out when bytes cross a line of fixed rate. Schedule must come first, as CrossedAt counts
 * from the start of the latest run.
 */
#include "mcu_sim/LinePacer.h"

#include <algorithm>

namespace kmr4150::mcusim {

LinePacer::Clock::duration LinePacer::TimeOf(std::size_t byteCount) {
  const auto nanos =
      static_cast<long long>(byteCount) * kBitsPerByte * 1'000'000'000LL / kBitsPerSecond;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanos));
}

LinePacer::Clock::time_point LinePacer::Schedule(std::size_t count, Clock::time_point earliest) {
  // A run asked for while the line is busy starts when the earlier one ends.
  runStart_ = std::max(earliest, lineFreeAt_);
  lineFreeAt_ = runStart_ + TimeOf(count);
  return lineFreeAt_;
}

LinePacer::Clock::time_point LinePacer::CrossedAt(std::size_t index) const {
  return runStart_ + TimeOf(index + 1);
}

}  // namespace kmr4150::mcusim
