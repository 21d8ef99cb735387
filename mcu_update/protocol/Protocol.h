#pragma once

// The update protocol's command ids, shared by the library and the simulated MCU; with them the
// firmware image's layout.

#include <array>
#include <cstddef>
#include <cstdint>

#include "FirmwareImage.h"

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

// The answers' fields: the device information's five, one after the other (the second holds the
// version text of the firmware the MCU runs), the device text, and the most bytes of flash one
// read-back answer carries.
inline constexpr std::array<std::size_t, 5> kDeviceInfoFieldLengths{8, 8, 16, 16, 16};
inline constexpr std::size_t kDeviceTextLength = 16;
inline constexpr std::size_t kReadFlashMaxData = 2048;
// The flash commands' address and length, four bytes each, before their data.
inline constexpr std::size_t kFlashAddressAndLength = 8;

// Modes the mode query reports.
inline constexpr std::uint8_t kModeApplication = 0;
inline constexpr std::uint8_t kModeUpdate = 1;

}  // namespace kmr4150::mcu
