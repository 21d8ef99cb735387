#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Crc8.h"
#include "FrameCodec.h"

namespace kmr4150::mcu::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Encode(const Bytes& message) {
  Bytes out(EncodedFrameCapacity(message.size()));
  out.resize(EncodeFrame(message, out));
  return out;
}

// The bytes between the markers of a wire frame.
Bytes Inner(const Bytes& wire) { return Bytes(wire.begin() + 1, wire.end() - 1); }

// The CRC the protocol defines, computed the slow way: a bit at a time, most significant
// first, polynomial 0x5A, no reflection, no final XOR.
std::uint8_t BitwiseCrc8(const Bytes& data) {
  std::uint8_t crc = 0;
  for (const std::uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x5A : crc << 1);
    }
  }
  return crc;
}

TEST(Crc8Test, MatchesKnownValues) {
  constexpr std::string_view abc = "abc";
  const Bytes abcBytes(abc.begin(), abc.end());
  EXPECT_EQ(Crc8(abcBytes), 0xDE);
  EXPECT_EQ(BitwiseCrc8(abcBytes), 0xDE);
  EXPECT_EQ(Crc8(Bytes{}), 0x00);
  // Continuing over a split input gives the CRC of the whole.
  EXPECT_EQ(Crc8(Bytes{'c'}, Crc8(Bytes{'a', 'b'})), 0xDE);
}

// Every byte value after every CRC value, which goes through every entry of the nibble table
// in both halves of a byte.
TEST(Crc8Test, AgreesWithTheBitwiseDefinition) {
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      const Bytes data{static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
      ASSERT_EQ(Crc8(data), BitwiseCrc8(data)) << first << " " << second;
    }
  }
}

struct WorkedFrame {
  const char* name;
  Bytes message;  // header and payload
  Bytes wire;
};

TEST(FrameCodecTest, WorkedFramesEncodeAndDecodeByteForByte) {
  const std::vector<WorkedFrame> frames{
      {"query mode request", {0x03, 0x02, 0x01}, {0xF1, 0x03, 0x02, 0x01, 0x66, 0xF2}},
      {"query mode answer", {0x03, 0x02, 0x01, 0x01}, {0xF1, 0x03, 0x02, 0x01, 0x01, 0xD8, 0xF2}},
      {"erase flash request", {0x03, 0x03, 0x03}, {0xF1, 0x03, 0x03, 0x03, 0x04, 0xF2}},
      {"erase flash answer", {0x03, 0x03, 0x03, 0x01}, {0xF1, 0x03, 0x03, 0x03, 0x01, 0x68, 0xF2}},
      {"read flash request",
       {0x03, 0x02, 0x04, 0x00, 0x00, 0x01, 0x08, 0x00, 0x04, 0x00, 0x00},
       {0xF1, 0x03, 0x02, 0x04, 0x00, 0x00, 0x01, 0x08, 0x00, 0x04, 0x00, 0x00, 0x0A, 0xF2}},
      {"device text answer, escaped CRC",
       {0x03, 0x02, 0x03, 0x06},
       {0xF1, 0x03, 0x02, 0x03, 0x06, 0xF0, 0x02, 0xF2}},
      {"payload bytes F0 to F3 escaped",
       {0x03, 0x03, 0x04, 0xF0, 0xF1, 0xF2, 0xF3, 0xEF, 0xF4},
       [] {
         Bytes wire{0xF1, 0x03, 0x03, 0x04, 0xF0, 0x00, 0xF0,
                    0x01, 0xF0, 0x02, 0xF0, 0x03, 0xEF, 0xF4};
         const std::uint8_t crc = Crc8(Bytes{0x03, 0x03, 0x04, 0xF0, 0xF1, 0xF2, 0xF3, 0xEF, 0xF4});
         if (crc >= 0xF0 && crc <= 0xF3) {
           wire.insert(wire.end(), {0xF0, static_cast<std::uint8_t>(crc - 0xF0)});
         } else {
           wire.push_back(crc);
         }
         wire.push_back(0xF2);
         return wire;
       }()},
  };
  for (const WorkedFrame& frame : frames) {
    SCOPED_TRACE(frame.name);
    EXPECT_EQ(Encode(frame.message), frame.wire);

    DecodedFrame decoded;
    ASSERT_EQ(DecodeFrame(Inner(frame.wire), decoded), kFrameDecoded);
    const Bytes body(decoded.body.begin(),
                     decoded.body.begin() + static_cast<std::ptrdiff_t>(decoded.length));
    Bytes expectedBody = frame.message;
    expectedBody.push_back(Crc8(frame.message));
    EXPECT_EQ(body, expectedBody);
    EXPECT_EQ(decoded.Header(),
              (FrameHeader{frame.message[0], frame.message[1], frame.message[2]}));
    EXPECT_EQ(Bytes(decoded.Payload().begin(), decoded.Payload().end()),
              Bytes(frame.message.begin() + 3, frame.message.end()));
  }
}

TEST(FrameCodecTest, EncodeRefusesAnOutputTooSmallForTheEscapedFrame) {
  const Bytes message{0x03, 0x03, 0x04, 0xF1, 0xF1};
  Bytes out(Encode(message).size() - 1);
  EXPECT_EQ(EncodeFrame(message, out), 0u);
}

struct DecodeCase {
  const char* name;
  Bytes raw;
  int result;
  Bytes payload;  // when decoded
};

TEST(FrameCodecTest, DecoderCases) {
  const std::vector<DecodeCase> cases{
      {"escape code 4 is rejected", {0x03, 0x02, 0x03, 0xF0, 0x04, 0x00}, kFrameMalformed, {}},
      {"escape code 0xF0 is rejected", {0x03, 0x02, 0x03, 0xF0, 0xF0, 0x00}, kFrameMalformed, {}},
      {"empty frame is too short", {}, kFrameMalformed, {}},
      {"one byte is too short", {0x03}, kFrameMalformed, {}},
      {"two bytes with a good CRC are too short", {0x03, Crc8(Bytes{0x03})}, kFrameMalformed, {}},
      {"two bytes with a bad CRC fail the CRC",
       {0x03, static_cast<std::uint8_t>(Crc8(Bytes{0x03}) ^ 1)},
       kFrameBadCrc,
       {}},
      {"three bytes decode with no payload",
       {0x03, 0x02, Crc8(Bytes{0x03, 0x02})},
       kFrameDecoded,
       {}},
      {"lone trailing escape is dropped",
       {0x03, 0x02, 0x01, 0x01, 0xD8, 0xF0},
       kFrameDecoded,
       {0x01}},
      {"lone trailing escape leaves a bad CRC", {0x03, 0x02, 0x01, 0x01, 0xF0}, kFrameBadCrc, {}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedFrame decoded;
    ASSERT_EQ(DecodeFrame(c.raw, decoded), c.result);
    if (c.result == kFrameDecoded) {
      EXPECT_EQ(Bytes(decoded.Payload().begin(), decoded.Payload().end()), c.payload);
    }
  }
}

TEST(FrameCodecTest, EverySingleBitFlipFailsTheCrc) {
  const Bytes message{0x03, 0x02, 0x04, 0x00, 0x00, 0x01, 0x08, 0x12, 0x34, 0x56};
  Bytes body = message;
  body.push_back(Crc8(message));
  for (std::size_t byte = 0; byte < body.size(); ++byte) {
    for (unsigned bit = 0; bit < 8; ++bit) {
      Bytes flipped = body;
      flipped[byte] = static_cast<std::uint8_t>(flipped[byte] ^ (1u << bit));
      // Encode the flipped bytes as they would travel, so escapes stay valid.
      Bytes wire;
      for (const std::uint8_t b : flipped) {
        if (b >= 0xF0 && b <= 0xF3) {
          wire.insert(wire.end(), {0xF0, static_cast<std::uint8_t>(b - 0xF0)});
        } else {
          wire.push_back(b);
        }
      }
      DecodedFrame decoded;
      EXPECT_EQ(DecodeFrame(wire, decoded), kFrameBadCrc) << "byte " << byte << " bit " << bit;
    }
  }
}

TEST(FrameCodecTest, RawFrameLengthLimit) {
  Bytes message{0x03, 0x03, 0x04};
  message.resize(4095, 0x11);  // with an unescaped CRC exactly at the limit
  while (Crc8(message) >= 0xF0 && Crc8(message) <= 0xF3) {
    ++message.back();
  }
  Bytes raw = Inner(Encode(message));
  ASSERT_EQ(raw.size(), 4096u);
  DecodedFrame decoded;
  EXPECT_EQ(DecodeFrame(raw, decoded), kFrameDecoded);
  EXPECT_EQ(decoded.Payload().size(), 4092u);
  raw.push_back(0x00);
  EXPECT_EQ(DecodeFrame(raw, decoded), kFrameTooLong);
}

}  // namespace
}  // namespace kmr4150::mcu::test
