#pragma once

// Framing of the MCU update protocol, shared by the update library and the simulated MCU.
//
// On the wire a frame is 0xF1, the escaped body, 0xF2. The body is a three-byte header
// (group, class, command), the payload and a CRC-8 over header and payload. Every body
// byte from 0xF0 to 0xF3 (the CRC included) is sent as 0xF0 followed by (byte - 0xF0), so
// the markers never appear inside a frame. There is no length field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kmr4150::mcu {

inline constexpr std::uint8_t kFrameStart = 0xF1;
inline constexpr std::uint8_t kFrameEnd = 0xF2;
inline constexpr std::uint8_t kFrameEscape = 0xF0;

// Most bytes a receiver collects between the markers (still escaped) before it drops the frame.
inline constexpr std::size_t kMaxRawFrameLength = 4096;

inline constexpr std::size_t kFrameHeaderLength = 3;

// Results of DecodeFrame (and of a receive pass that drops an over-long frame).
inline constexpr int kFrameDecoded = 1;
inline constexpr int kFrameMalformed = -7;  // bad escape code, or fewer than 3 decoded bytes
inline constexpr int kFrameBadCrc = -8;
inline constexpr int kFrameTooLong = -9;  // more than kMaxRawFrameLength bytes between the markers

struct FrameHeader {
  std::uint8_t group = 0;
  std::uint8_t commandClass = 0;
  std::uint8_t command = 0;

  friend bool operator==(const FrameHeader&, const FrameHeader&) = default;
};

// Buffer size that holds the encoded frame of a message of `messageLength` bytes whatever
// its contents: every message byte and the CRC escaped, plus both markers.
constexpr std::size_t EncodedFrameCapacity(std::size_t messageLength) {
  return 2 * (messageLength + 1) + 2;
}

// Encodes `message` (header followed by payload): appends its CRC, escapes, adds the markers.
// Returns the number of bytes written to `out`, or 0 when `out` is too small for this frame.
std::size_t EncodeFrame(std::span<const std::uint8_t> message, std::span<std::uint8_t> out);

// A decoded body: header, payload, CRC.
struct DecodedFrame {
  std::array<std::uint8_t, kMaxRawFrameLength> body{};
  std::size_t length = 0;

  FrameHeader Header() const { return {body[0], body[1], body[2]}; }
  // Bytes between header and CRC; empty for a body of exactly three bytes.
  std::span<const std::uint8_t> Payload() const;
};

// Decodes the bytes collected between the markers (without them, still escaped).
// A 0xF0 that is the last byte has no code and is dropped. The CRC is tested first when
// at least two bytes were decoded (-8 on mismatch), then fewer than three decoded bytes
// are rejected (-7); a bad escape code is -7 as well, and more than kMaxRawFrameLength raw
// bytes is -9. Returns kFrameDecoded and fills `frame` otherwise.
int DecodeFrame(std::span<const std::uint8_t> raw, DecodedFrame& frame);

}  // namespace kmr4150::mcu
