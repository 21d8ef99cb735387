#include "mcu_sim/McuCommand.h"

namespace kmr4150::mcusim {
namespace {

struct CommandEntry {
  McuCommand command;
  mcu::FrameHeader header;
  std::string_view name;
};

constexpr std::array<CommandEntry, kMcuCommandCount> kCommands{{
    {McuCommand::kQueryMode, {kGroup, kQuery, 0x01}, "query-mode"},
    {McuCommand::kQueryDeviceInfo, {kGroup, kQuery, 0x02}, "query-device-info"},
    {McuCommand::kQueryDeviceText, {kGroup, kQuery, 0x03}, "query-device-text"},
    {McuCommand::kReadFlash, {kGroup, kQuery, 0x04}, "read-flash"},
    {McuCommand::kQueryFinishState, {kGroup, kQuery, 0x05}, "query-finish-state"},
    {McuCommand::kEnterUpdateMode, {kGroup, kAction, 0x01}, "enter-update-mode"},
    {McuCommand::kAuthoriseUpdate, {kGroup, kAction, 0x02}, "authorise-update"},
    {McuCommand::kEraseFlash, {kGroup, kAction, 0x03}, "erase-flash"},
    {McuCommand::kWriteFlash, {kGroup, kAction, 0x04}, "write-flash"},
    {McuCommand::kFinishUpdate, {kGroup, kAction, 0x05}, "finish-update"},
    {McuCommand::kReboot, {kGroup, kAction, 0x06}, "reboot"},
}};

}  // namespace

mcu::FrameHeader HeaderOf(McuCommand command) {
  return kCommands[static_cast<std::size_t>(command)].header;
}

std::optional<McuCommand> CommandOf(const mcu::FrameHeader& header) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.header == header) return entry.command;
  }
  return std::nullopt;
}

std::string_view NameOf(McuCommand command) {
  return kCommands[static_cast<std::size_t>(command)].name;
}

std::optional<McuCommand> CommandNamed(std::string_view name) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.name == name) return entry.command;
  }
  return std::nullopt;
}

}  // namespace kmr4150::mcusim
