/*
 * Carries out the update commands on a simulated flash and a few state flags, and returns each
 * answer's payload with the time the MCU is busy. An update enters update mode, authorises with
 * the guard word, erases, writes blocks, finishes with the guard block and reboots. Authorising,
 * erasing, writing and finishing check what the earlier steps left behind and answer kRefused when
 * it is missing.
 */
#include "mcu_sim/McuStateMachine.h"

#include <algorithm>
#include <string_view>

namespace kmr4150::mcusim {
namespace {

// Needs at least four bytes, which callers check first. The bytes 00 10 00 08 give 0x08001000.
std::uint32_t ReadLittleEndian32(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Appends exactly fieldSize bytes: shorter text is padded with zeros, longer text is cut, and text
// that fills the field has no closing zero.
void AppendText(std::vector<std::uint8_t>& out, std::string_view text, std::size_t fieldSize) {
  const std::size_t start = out.size();
  out.resize(start + fieldSize, 0);
  std::copy_n(text.begin(), std::min(text.size(), fieldSize),
              out.begin() + static_cast<std::ptrdiff_t>(start));
}

constexpr std::string_view kDeviceText = "KMR4150 MCU (simulated)";

}  // namespace

McuStateMachine::McuStateMachine(const Settings& settings)
    : settings_(settings),
      flash_(settings.flashSize),
      mode_(settings.initialMode),
      finished_(settings.initiallyFinished) {}

McuStateMachine::Answer McuStateMachine::Handle(McuCommand command,
                                                std::span<const std::uint8_t> payload) {
  switch (command) {
    case McuCommand::kQueryMode:
      return {{static_cast<std::uint8_t>(mode_)}};
    case McuCommand::kQueryDeviceInfo:
      return {DeviceInfo()};
    case McuCommand::kQueryDeviceText:
      return {{kDeviceText.begin(), kDeviceText.end()}};
    case McuCommand::kReadFlash:
      return {ReadFlash(payload)};
    case McuCommand::kQueryFinishState:
      return {{static_cast<std::uint8_t>(finished_ ? 1 : 0)}};
    case McuCommand::kEnterUpdateMode:
      return {{EnterUpdateMode()}};
    case McuCommand::kAuthoriseUpdate:
      return {{Authorise(payload)}};
    case McuCommand::kEraseFlash: {
      // The cells are erased at once; only the answer is held back, by the caller, for the
      // returned duration. A refused erase takes no time.
      const std::uint8_t result = Erase();
      return {{result},
              result == kAccepted ? settings_.eraseDuration : std::chrono::milliseconds{0}};
    }
    case McuCommand::kWriteFlash:
      return {{WriteFlash(payload)}};
    case McuCommand::kFinishUpdate:
      return {{FinishUpdate(payload)}};
    case McuCommand::kReboot:
      return {{Reboot()}};
  }
  return {};
}

std::uint8_t McuStateMachine::EnterUpdateMode() {
  mode_ = McuMode::kUpdate;
  return kAccepted;
}

// Each attempt replaces the result of the last, so a wrong guard word also withdraws an
// authorisation given before.
std::uint8_t McuStateMachine::Authorise(std::span<const std::uint8_t> payload) {
  authorised_ = mode_ == McuMode::kUpdate && std::ranges::equal(payload, settings_.guardWord);
  return authorised_ ? kAccepted : kRefused;
}

std::uint8_t McuStateMachine::Erase() {
  if (mode_ != McuMode::kUpdate || !authorised_) return kRefused;
  // Everything the update replaces: the information block and the application area.
  flash_.Erase(kInfoBlockAddress, flash_.Size() - (kInfoBlockAddress - SimulatedFlash::kBase));
  // Opens the way for WriteFlash and FinishUpdate, which test this flag instead of the
  // authorisation.
  erased_ = true;
  finished_ = false;
  return kAccepted;
}

// The payload is a four-byte address, a four-byte length and the data, so a block of 4 bytes makes
// a payload of 12 with length 4.
std::uint8_t McuStateMachine::WriteFlash(std::span<const std::uint8_t> payload) {
  // The size test keeps the subspans below within the payload.
  if (mode_ != McuMode::kUpdate || !erased_ || payload.size() < 8) return kRefused;
  const std::uint32_t address = ReadLittleEndian32(payload.subspan(0, 4));
  const std::uint32_t length = ReadLittleEndian32(payload.subspan(4, 4));
  const std::span<const std::uint8_t> data = payload.subspan(8);
  // The boot loader below the information block is never overwritten.
  if (length != data.size() || address < kInfoBlockAddress) return kRefused;
  // Repeating a block that was already written is accepted, so a client may resend after a lost
  // answer.
  return flash_.Program(address, data) ? kAccepted : kRefused;
}

std::uint8_t McuStateMachine::FinishUpdate(std::span<const std::uint8_t> payload) {
  if (mode_ != McuMode::kUpdate || !erased_ || !std::ranges::equal(payload, settings_.guardBlock))
    return kRefused;
  finished_ = true;
  return kAccepted;
}

std::uint8_t McuStateMachine::Reboot() {
  // Without a finished update the boot loader stays in charge after the restart.
  if (mode_ == McuMode::kUpdate && finished_) mode_ = McuMode::kApplication;
  // Authorisation and erasure do not outlast a restart, so an interrupted update must authorise
  // and erase again. The finish state does outlast it.
  authorised_ = false;
  erased_ = false;
  ++reboots_;
  return kAccepted;
}

// The answer repeats the requested address before the cells. A malformed request or the wrong mode
// gives an empty payload, while an address outside the flash gives the four address bytes alone.
std::vector<std::uint8_t> McuStateMachine::ReadFlash(std::span<const std::uint8_t> payload) const {
  if (mode_ != McuMode::kUpdate || payload.size() != 8) return {};
  const std::uint32_t address = ReadLittleEndian32(payload.subspan(0, 4));
  const std::uint32_t length = ReadLittleEndian32(payload.subspan(4, 4));
  std::vector<std::uint8_t> answer(payload.begin(), payload.begin() + 4);
  const std::vector<std::uint8_t> data =
      flash_.Read(address, std::min<std::size_t>(length, kMaxReadLength));
  answer.insert(answer.end(), data.begin(), data.end());
  return answer;
}

// Five fixed fields of 8, 8, 16, 16 and 16 bytes, 64 in all. The version is copied from the start
// of the information block, so an erased flash reports eight 0xFF bytes.
std::vector<std::uint8_t> McuStateMachine::DeviceInfo() const {
  const std::vector<std::uint8_t> version = flash_.Read(kInfoBlockAddress, 8);
  std::vector<std::uint8_t> info;
  AppendText(info, "KMR4150", 8);
  AppendText(info, {reinterpret_cast<const char*>(version.data()), version.size()}, 8);
  AppendText(info, "simulated MCU", 16);
  AppendText(info, settings_.serial, 16);
  AppendText(info, mode_ == McuMode::kUpdate ? "update mode" : "application", 16);
  return info;
}

}  // namespace kmr4150::mcusim
