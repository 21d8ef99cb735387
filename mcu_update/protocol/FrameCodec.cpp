#include "FrameCodec.h"

#include "Crc8.h"

namespace kmr4150::mcu {

namespace {

constexpr std::uint8_t kLastEscapedByte = 0xF3;

bool NeedsEscape(std::uint8_t byte) { return byte >= kFrameEscape && byte <= kLastEscapedByte; }

std::size_t WireLength(std::uint8_t byte) {
  return NeedsEscape(byte) ? std::size_t{2} : std::size_t{1};
}

}  // namespace

std::size_t EncodeFrame(std::span<const std::uint8_t> message, std::span<std::uint8_t> out) {
  const std::uint8_t crc = Crc8(message);
  std::size_t needed = 2;
  for (const std::uint8_t byte : message) {
    needed += WireLength(byte);
  }
  needed += WireLength(crc);
  if (needed > out.size()) {
    return 0;
  }

  std::size_t length = 0;
  const auto put = [&](std::uint8_t byte) {
    if (NeedsEscape(byte)) {
      out[length++] = kFrameEscape;
      out[length++] = static_cast<std::uint8_t>(byte - kFrameEscape);
    } else {
      out[length++] = byte;
    }
  };
  out[length++] = kFrameStart;
  for (const std::uint8_t byte : message) {
    put(byte);
  }
  put(crc);
  out[length++] = kFrameEnd;
  return length;
}

std::span<const std::uint8_t> DecodedFrame::Payload() const {
  if (length <= kFrameHeaderLength + 1) {
    return {};
  }
  return std::span<const std::uint8_t>(body).subspan(kFrameHeaderLength,
                                                     length - kFrameHeaderLength - 1);
}

int DecodeFrame(std::span<const std::uint8_t> raw, DecodedFrame& frame) {
  if (raw.size() > kMaxRawFrameLength) {
    return kFrameTooLong;
  }
  frame.body.fill(0);
  std::size_t length = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != kFrameEscape) {
      frame.body[length++] = raw[i];
      continue;
    }
    if (i + 1 == raw.size()) {
      break;  // an escape with no code after it carries nothing
    }
    const std::uint8_t code = raw[++i];
    if (code > kLastEscapedByte - kFrameEscape) {
      return kFrameMalformed;
    }
    frame.body[length++] = static_cast<std::uint8_t>(kFrameEscape + code);
  }

  const std::span<const std::uint8_t> decoded(frame.body.data(), length);
  if (length >= 2 && Crc8(decoded.first(length - 1)) != decoded.back()) {
    return kFrameBadCrc;
  }
  if (length < kFrameHeaderLength) {
    return kFrameMalformed;
  }
  frame.length = length;
  return kFrameDecoded;
}

}  // namespace kmr4150::mcu
