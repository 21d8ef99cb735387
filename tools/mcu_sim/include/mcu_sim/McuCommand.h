#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "FrameCodec.h"

namespace kmr4150::mcusim {

// The eleven requests the MCU answers, in the order of their answer slots on the host.
enum class McuCommand : std::uint8_t {
  kQueryMode,
  kQueryDeviceInfo,
  kQueryDeviceText,
  kReadFlash,
  kQueryFinishState,
  kEnterUpdateMode,
  kAuthoriseUpdate,
  kEraseFlash,
  kWriteFlash,
  kFinishUpdate,
  kReboot,
};
inline constexpr std::size_t kMcuCommandCount = 11;

mcu::FrameHeader HeaderOf(McuCommand command);
std::optional<McuCommand> CommandOf(const mcu::FrameHeader& header);
std::string_view NameOf(McuCommand command);
std::optional<McuCommand> CommandNamed(std::string_view name);

}  // namespace kmr4150::mcusim
