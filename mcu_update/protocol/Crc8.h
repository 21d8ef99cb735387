#pragma once

#include <cstdint>
#include <span>

namespace kmr4150::mcu {

// CRC-8 of the MCU update protocol: polynomial 0x5A, initial value 0, most significant
// bit first, no reflection, no final XOR. Computed a nibble at a time so that the table
// stays at 16 bytes. Pass a previous result as `crc` to continue over further bytes.
std::uint8_t Crc8(std::span<const std::uint8_t> data, std::uint8_t crc = 0);

}  // namespace kmr4150::mcu
