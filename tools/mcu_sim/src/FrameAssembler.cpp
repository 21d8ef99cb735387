/*
 * Collects the bytes between a start and an end marker, and returns true on the end marker of a
 * frame; a new start marker drops what was collected.
 */
#include "mcu_sim/FrameAssembler.h"

#include "FrameCodec.h"

namespace kmr4150::mcusim {

bool FrameAssembler::Push(std::uint8_t byte) {
  if (byte == mcu::kFrameStart) {
    collected_.clear();
    collecting_ = true;
    return false;
  }
  if (byte == mcu::kFrameEnd) {
    const bool complete = collecting_;
    collecting_ = false;
    return complete;
  }
  if (!collecting_) return false;
  // An overlong frame is dropped, and its remaining bytes are ignored up to the next start marker.
  if (collected_.size() == mcu::kMaxRawFrameLength) {
    collecting_ = false;
    return false;
  }
  collected_.push_back(byte);
  return false;
}

}  // namespace kmr4150::mcusim
