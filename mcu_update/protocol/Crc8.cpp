#include "Crc8.h"

#include <array>

namespace kmr4150::mcu {

namespace {

// CRC of each nibble value under polynomial 0x5A.
constexpr std::array<std::uint8_t, 16> kNibbleTable{0x00, 0x5A, 0xB4, 0xEE, 0x32, 0x68, 0x86, 0xDC,
                                                    0x64, 0x3E, 0xD0, 0x8A, 0x56, 0x0C, 0xE2, 0xB8};

std::uint8_t AddNibble(std::uint8_t crc, unsigned nibble) {
  const unsigned index = (static_cast<unsigned>(crc) >> 4) ^ nibble;
  return static_cast<std::uint8_t>(((static_cast<unsigned>(crc) << 4) & 0xFFu) ^
                                   kNibbleTable[index]);
}

}  // namespace

std::uint8_t Crc8(std::span<const std::uint8_t> data, std::uint8_t crc) {
  for (const std::uint8_t byte : data) {
    crc = AddNibble(crc, static_cast<unsigned>(byte) >> 4);
    crc = AddNibble(crc, static_cast<unsigned>(byte) & 0x0Fu);
  }
  return crc;
}

}  // namespace kmr4150::mcu
