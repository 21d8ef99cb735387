// Bytes collected between the markers, as the receive thread hands them on: the decoder and
// the dispatch into the answer slots must take anything without reading or writing out of
// bounds, and a decoded frame must re-encode to bytes that decode to the same body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "AnswerSlots.h"
#include "FrameCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kmr4150::mcu;
  static AnswerSlots slots;
  static DecodedFrame decoded;
  const std::span<const std::uint8_t> raw(data, size);
  const int result = DecodeFrame(raw, decoded);
  if (result != kFrameDecoded && result != kFrameMalformed && result != kFrameBadCrc &&
      result != kFrameTooLong) {
    std::abort();
  }
  if (result == kFrameDecoded) {
    if (decoded.length < 3 || decoded.length > size) std::abort();
    // Header and payload again through the encoder: the same body comes back.
    const std::span<const std::uint8_t> message(decoded.body.data(), decoded.length - 1);
    std::vector<std::uint8_t> wire(EncodedFrameCapacity(message.size()));
    wire.resize(EncodeFrame(message, wire));
    DecodedFrame again;
    if (wire.size() < 2 ||
        DecodeFrame(std::span<const std::uint8_t>(wire).subspan(1, wire.size() - 2), again) !=
            kFrameDecoded ||
        again.length != decoded.length || again.body != decoded.body) {
      std::abort();
    }
  }
  slots.ReceiveFrame(raw);
  return 0;
}
