#pragma once

// Layout of a firmware image file: a raw copy of the MCU's flash, file offset X standing for
// flash address kFlashBase + X.

#include <cstdint>

namespace kmr4150::mcu {

inline constexpr std::uint32_t kFlashBase = 0x08000000;
// The information block, whose first bytes are the version text, written last.
inline constexpr std::uint32_t kInfoBlockOffset = 0xFFE0;
inline constexpr std::uint32_t kInfoBlockLength = 16;
inline constexpr std::uint32_t kVersionLength = 8;
// The application area, written and verified block by block; below it lies the boot loader.
inline constexpr std::uint32_t kApplicationOffset = 0x10000;
inline constexpr std::uint32_t kBlockLength = 1024;

}  // namespace kmr4150::mcu
