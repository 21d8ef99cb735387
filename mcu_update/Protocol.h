#pragma once

// The update protocol's command ids and the firmware image's layout, shared by the library,
// the simulated MCU and the updater.

#include <cstddef>
#include <cstdint>

namespace kmr4150::mcu {

// Header bytes: group, class, command.
inline constexpr std::uint8_t kGroupUpdate = 0x03;
inline constexpr std::uint8_t kClassQuery = 0x02;   // the answer carries data
inline constexpr std::uint8_t kClassAction = 0x03;  // the answer carries a one-byte result

enum class Query : std::uint8_t { kMode = 1, kDeviceInfo, kDeviceText, kReadFlash, kFinishState };
enum class Action : std::uint8_t {
  kEnterUpdateMode = 1,
  kAuthoriseUpdate,
  kEraseFlash,
  kWriteFlash,
  kFinishUpdate,
  kReboot
};
inline constexpr std::size_t kActionCount = 6;

// Modes the mode query reports.
inline constexpr std::uint8_t kModeApplication = 0;
inline constexpr std::uint8_t kModeUpdate = 1;

// The image is a raw copy of the flash: file offset X is flash address kFlashBase + X.
inline constexpr std::uint32_t kFlashBase = 0x08000000;
// The information block, whose first bytes are the version text, written last.
inline constexpr std::uint32_t kInfoBlockOffset = 0xFFE0;
inline constexpr std::uint32_t kInfoBlockLength = 16;
inline constexpr std::uint32_t kVersionLength = 8;
// The application area, written and verified block by block; below it lies the boot loader.
inline constexpr std::uint32_t kApplicationOffset = 0x10000;
inline constexpr std::uint32_t kBlockLength = 1024;

}  // namespace kmr4150::mcu
