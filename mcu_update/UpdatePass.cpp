/*
 * Keeps the arithmetic of one pass in step: Start derives the counters from the image size, and
 * each Advance moves bytes from remaining to done, so the two add up to total. Every access takes
 * the mutex.
 */
#include "UpdatePass.h"

#include <algorithm>

#include "KMR4150_MCU_Update.h"

namespace kmr4150::mcu {

std::int32_t UpdatePass::Start(std::uint32_t imageSize) {
  const std::lock_guard lock(mutex_);
  counters_.done = 0;
  counters_.offset = kApplicationOffset;
  counters_.total = imageSize > kApplicationOffset ? imageSize - kApplicationOffset : 0;
  counters_.remaining = counters_.total;
  return counters_.total > 0 ? kMcuPassStarted : kMcuPassNoApplicationArea;
}

UpdatePass::Counters UpdatePass::Current() const {
  const std::lock_guard lock(mutex_);
  return counters_;
}

void UpdatePass::Advance() {
  const std::lock_guard lock(mutex_);
  // The last block may be short: an image of 67000 bytes has a total of 1464, so the second call
  // moves 440 while offset still steps by 1024.
  const std::uint32_t moved = std::min(kBlockLength, counters_.remaining);
  counters_.offset += kBlockLength;
  counters_.remaining -= moved;
  counters_.done += moved;
}

std::int32_t UpdatePass::Finished(int* percent) const {
  const Counters counters = Current();
  // Anything remaining implies a total above zero, so the division below cannot meet a zero
  // divisor.
  const bool complete = counters.remaining == 0;
  if (percent != nullptr) {
    *percent = complete ? 100
                        : static_cast<int>(static_cast<double>(counters.done) /
                                           static_cast<double>(counters.total) * 100.0);
  }
  return complete ? kMcuPassComplete : kMcuPassInProgress;
}

}  // namespace kmr4150::mcu
