/*
 * Translates between a command, its three-part frame header and its text name through one constant
 * table. Lookups by command index the table directly, while lookups by header or name search it
 * and return nothing when no entry matches.
 */
#include "mcu_sim/McuCommand.h"

#include "Protocol.h"

namespace kmr4150::mcusim {
namespace {

template <typename Command>
constexpr std::uint8_t Id(Command command) {
  return static_cast<std::uint8_t>(command);
}

struct CommandEntry {
  McuCommand command;
  mcu::FrameHeader header;
  std::string_view name;
};

// The position of an entry must equal the numeric value of its command, because HeaderOf and
// NameOf index by that value without comparing the command field. An entry out of place would
// answer with another command's header. One left out would still compile, leaving a zeroed entry
// at the end.
constexpr std::array<CommandEntry, kMcuCommandCount> kCommands{{
    {McuCommand::kQueryMode,
     {mcu::kGroupUpdate, mcu::kClassQuery, Id(mcu::Query::kMode)},
     "query-mode"},
    {McuCommand::kQueryDeviceInfo,
     {mcu::kGroupUpdate, mcu::kClassQuery, Id(mcu::Query::kDeviceInfo)},
     "query-device-info"},
    {McuCommand::kQueryDeviceText,
     {mcu::kGroupUpdate, mcu::kClassQuery, Id(mcu::Query::kDeviceText)},
     "query-device-text"},
    {McuCommand::kReadFlash,
     {mcu::kGroupUpdate, mcu::kClassQuery, Id(mcu::Query::kReadFlash)},
     "read-flash"},
    {McuCommand::kQueryFinishState,
     {mcu::kGroupUpdate, mcu::kClassQuery, Id(mcu::Query::kFinishState)},
     "query-finish-state"},
    {McuCommand::kEnterUpdateMode,
     {mcu::kGroupUpdate, mcu::kClassAction, Id(mcu::Action::kEnterUpdateMode)},
     "enter-update-mode"},
    {McuCommand::kAuthoriseUpdate,
     {mcu::kGroupUpdate, mcu::kClassAction, Id(mcu::Action::kAuthoriseUpdate)},
     "authorise-update"},
    {McuCommand::kEraseFlash,
     {mcu::kGroupUpdate, mcu::kClassAction, Id(mcu::Action::kEraseFlash)},
     "erase-flash"},
    {McuCommand::kWriteFlash,
     {mcu::kGroupUpdate, mcu::kClassAction, Id(mcu::Action::kWriteFlash)},
     "write-flash"},
    {McuCommand::kFinishUpdate,
     {mcu::kGroupUpdate, mcu::kClassAction, Id(mcu::Action::kFinishUpdate)},
     "finish-update"},
    {McuCommand::kReboot,
     {mcu::kGroupUpdate, mcu::kClassAction, Id(mcu::Action::kReboot)},
     "reboot"},
}};

}  // namespace

// Needs a real enumerator, as the index is not range-checked.
mcu::FrameHeader HeaderOf(McuCommand command) {
  return kCommands[static_cast<std::size_t>(command)].header;
}

// SimulatedMcu counts a frame whose header gives nothing here as rejected and leaves it
// unanswered.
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
