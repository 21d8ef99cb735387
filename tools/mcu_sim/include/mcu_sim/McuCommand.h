#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "FrameCodec.h"

namespace kmr::mcusim {

// The eleven requests the MCU answers, in the order of their answer slots on the host.
enum class McuCommand : std::uint8_t {
  QueryMode,
  QueryDeviceInfo,
  QueryDeviceText,
  ReadFlash,
  QueryFinishState,
  EnterUpdateMode,
  AuthoriseUpdate,
  EraseFlash,
  WriteFlash,
  FinishUpdate,
  Reboot,
};
inline constexpr std::size_t kMcuCommandCount = 11;

inline constexpr std::uint8_t kGroup = 0x03;
inline constexpr std::uint8_t kQuery = 0x02;   // the answer carries data
inline constexpr std::uint8_t kAction = 0x03;  // the answer carries a one-byte result

mcu::FrameHeader headerOf(McuCommand command);
std::optional<McuCommand> commandOf(const mcu::FrameHeader& header);
std::string_view nameOf(McuCommand command);
std::optional<McuCommand> commandNamed(std::string_view name);

}  // namespace kmr::mcusim
