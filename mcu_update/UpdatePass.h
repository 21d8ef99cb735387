#pragma once

// Byte counters of one pass (write or verify) over the application area of the image. Any
// thread may ask for the progress while another advances the pass.

#include <cstdint>
#include <mutex>

#include "Protocol.h"

namespace kmr4150::mcu {

class UpdatePass {
 public:
  struct Counters {
    std::uint32_t total = 0;
    std::uint32_t done = 0;
    std::uint32_t remaining = 0;
    std::uint32_t offset = kApplicationOffset;  // image offset of the next block
  };

  // Prepares the pass over an image of `imageSize` bytes: 1, or -1 when nothing lies beyond
  // its first 65536 bytes.
  std::int32_t Start(std::uint32_t imageSize);
  Counters Current() const;
  // Counts the block at the current offset as done.
  void Advance();
  // 1 and 100 when nothing remains, else 0 and the percent of the bytes done, rounded down.
  // `percent` may be null.
  std::int32_t Finished(int* percent) const;

 private:
  mutable std::mutex mutex_;
  Counters counters_;
};

}  // namespace kmr4150::mcu
