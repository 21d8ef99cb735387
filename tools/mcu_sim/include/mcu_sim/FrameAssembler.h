#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kmr4150::mcusim {

// Cuts the bytes between a start and an end marker out of the incoming byte stream, a
// byte at a time, as the MCU's receiver does. Bytes outside a frame are dropped, a new
// start marker abandons a partial frame, and an over-long frame is dropped whole.
class FrameAssembler {
 public:
  // True when `byte` completed a frame; RawFrame() then holds its bytes, still escaped.
  bool Push(std::uint8_t byte);
  std::span<const std::uint8_t> RawFrame() const { return collected_; }

 private:
  bool collecting_ = false;
  std::vector<std::uint8_t> collected_;
};

}  // namespace kmr4150::mcusim
