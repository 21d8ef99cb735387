#include "mcu_sim/McuStateMachine.h"

#include <algorithm>
#include <string_view>

namespace kmr::mcusim {
namespace {

std::uint32_t readLittleEndian32(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void appendText(std::vector<std::uint8_t>& out, std::string_view text, std::size_t fieldSize) {
  const std::size_t start = out.size();
  out.resize(start + fieldSize, 0);
  std::copy_n(text.begin(), std::min(text.size(), fieldSize),
              out.begin() + static_cast<std::ptrdiff_t>(start));
}

constexpr std::string_view kDeviceText = "KMR4150 MCU (simulated)";

}  // namespace

McuStateMachine::McuStateMachine(const Settings& settings)
    : settings_(settings), flash_(settings.flashSize), mode_(settings.initialMode) {}

McuStateMachine::Answer McuStateMachine::handle(McuCommand command,
                                                std::span<const std::uint8_t> payload) {
  switch (command) {
    case McuCommand::QueryMode:
      return {{static_cast<std::uint8_t>(mode_)}};
    case McuCommand::QueryDeviceInfo:
      return {deviceInfo()};
    case McuCommand::QueryDeviceText:
      return {{kDeviceText.begin(), kDeviceText.end()}};
    case McuCommand::ReadFlash:
      return {readFlash(payload)};
    case McuCommand::QueryFinishState:
      return {{static_cast<std::uint8_t>(finished_ ? 1 : 0)}};
    case McuCommand::EnterUpdateMode:
      return {{enterUpdateMode()}};
    case McuCommand::AuthoriseUpdate:
      return {{authorise(payload)}};
    case McuCommand::EraseFlash: {
      const std::uint8_t result = erase();
      return {{result},
              result == kAccepted ? settings_.eraseDuration : std::chrono::milliseconds{0}};
    }
    case McuCommand::WriteFlash:
      return {{writeFlash(payload)}};
    case McuCommand::FinishUpdate:
      return {{finishUpdate(payload)}};
    case McuCommand::Reboot:
      return {{reboot()}};
  }
  return {};
}

std::uint8_t McuStateMachine::enterUpdateMode() {
  mode_ = McuMode::Update;
  return kAccepted;
}

std::uint8_t McuStateMachine::authorise(std::span<const std::uint8_t> payload) {
  authorised_ = mode_ == McuMode::Update && std::ranges::equal(payload, settings_.guardWord);
  return authorised_ ? kAccepted : kRefused;
}

std::uint8_t McuStateMachine::erase() {
  if (mode_ != McuMode::Update || !authorised_) return kRefused;
  // Everything the update replaces: the information block and the application area.
  flash_.erase(kInfoBlockAddress, flash_.size() - (kInfoBlockAddress - SimulatedFlash::kBase));
  erased_ = true;
  finished_ = false;
  return kAccepted;
}

std::uint8_t McuStateMachine::writeFlash(std::span<const std::uint8_t> payload) {
  if (mode_ != McuMode::Update || !erased_ || payload.size() < 8) return kRefused;
  const std::uint32_t address = readLittleEndian32(payload.subspan(0, 4));
  const std::uint32_t length = readLittleEndian32(payload.subspan(4, 4));
  const std::span<const std::uint8_t> data = payload.subspan(8);
  // The boot loader below the information block is never overwritten.
  if (length != data.size() || address < kInfoBlockAddress) return kRefused;
  return flash_.program(address, data) ? kAccepted : kRefused;
}

std::uint8_t McuStateMachine::finishUpdate(std::span<const std::uint8_t> payload) {
  if (mode_ != McuMode::Update || !erased_ || !std::ranges::equal(payload, settings_.guardBlock))
    return kRefused;
  finished_ = true;
  return kAccepted;
}

std::uint8_t McuStateMachine::reboot() {
  // Without a finished update the boot loader stays in charge after the restart.
  if (mode_ == McuMode::Update && finished_) mode_ = McuMode::Application;
  authorised_ = false;
  erased_ = false;
  ++reboots_;
  return kAccepted;
}

std::vector<std::uint8_t> McuStateMachine::readFlash(std::span<const std::uint8_t> payload) const {
  if (mode_ != McuMode::Update || payload.size() != 8) return {};
  const std::uint32_t address = readLittleEndian32(payload.subspan(0, 4));
  const std::uint32_t length = readLittleEndian32(payload.subspan(4, 4));
  std::vector<std::uint8_t> answer(payload.begin(), payload.begin() + 4);
  const std::vector<std::uint8_t> data =
      flash_.read(address, std::min<std::size_t>(length, kMaxReadLength));
  answer.insert(answer.end(), data.begin(), data.end());
  return answer;
}

std::vector<std::uint8_t> McuStateMachine::deviceInfo() const {
  const std::vector<std::uint8_t> version = flash_.read(kInfoBlockAddress, 8);
  std::vector<std::uint8_t> info;
  appendText(info, "KMR4150", 8);
  appendText(info, {reinterpret_cast<const char*>(version.data()), version.size()}, 8);
  appendText(info, "simulated MCU", 16);
  appendText(info, "SIM-000001", 16);
  appendText(info, mode_ == McuMode::Update ? "update mode" : "application", 16);
  return info;
}

}  // namespace kmr::mcusim
