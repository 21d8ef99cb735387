#include "mcu_sim/McuCommand.h"

namespace kmr::mcusim {
namespace {

struct CommandEntry {
  McuCommand command;
  mcu::FrameHeader header;
  std::string_view name;
};

constexpr std::array<CommandEntry, kMcuCommandCount> kCommands{{
    {McuCommand::QueryMode, {kGroup, kQuery, 0x01}, "query-mode"},
    {McuCommand::QueryDeviceInfo, {kGroup, kQuery, 0x02}, "query-device-info"},
    {McuCommand::QueryDeviceText, {kGroup, kQuery, 0x03}, "query-device-text"},
    {McuCommand::ReadFlash, {kGroup, kQuery, 0x04}, "read-flash"},
    {McuCommand::QueryFinishState, {kGroup, kQuery, 0x05}, "query-finish-state"},
    {McuCommand::EnterUpdateMode, {kGroup, kAction, 0x01}, "enter-update-mode"},
    {McuCommand::AuthoriseUpdate, {kGroup, kAction, 0x02}, "authorise-update"},
    {McuCommand::EraseFlash, {kGroup, kAction, 0x03}, "erase-flash"},
    {McuCommand::WriteFlash, {kGroup, kAction, 0x04}, "write-flash"},
    {McuCommand::FinishUpdate, {kGroup, kAction, 0x05}, "finish-update"},
    {McuCommand::Reboot, {kGroup, kAction, 0x06}, "reboot"},
}};

}  // namespace

mcu::FrameHeader headerOf(McuCommand command) {
  return kCommands[static_cast<std::size_t>(command)].header;
}

std::optional<McuCommand> commandOf(const mcu::FrameHeader& header) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.header == header) return entry.command;
  }
  return std::nullopt;
}

std::string_view nameOf(McuCommand command) {
  return kCommands[static_cast<std::size_t>(command)].name;
}

std::optional<McuCommand> commandNamed(std::string_view name) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.name == name) return entry.command;
  }
  return std::nullopt;
}

}  // namespace kmr::mcusim
