// Any header and payload through the answer dispatch, as a decoded frame from a misbehaving
// MCU would bring them: the slots take what fits their shape and nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "AnswerSlots.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kmr4150::mcu;
  if (size < 3) return 0;
  static AnswerSlots slots;
  const FrameHeader header{data[0], data[1], data[2]};
  const std::span<const std::uint8_t> payload(data + 3, size - 3);
  slots.readFlash.Clear();
  slots.mode.Clear();
  slots.DispatchAnswer(header, payload);
  if (slots.readFlash.Status() == 1) {
    const ReadFlashAnswer answer = slots.readFlash.Snapshot();
    if (header.command != 4 || answer.dataCount != payload.size() - 4) std::abort();
  }
  if (slots.mode.Status() == 1 && (payload.size() != 1 || slots.mode.Snapshot().mode != data[3])) {
    std::abort();
  }
  return 0;
}
