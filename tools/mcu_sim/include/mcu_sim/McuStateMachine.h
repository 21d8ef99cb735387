#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "GuardValues.h"
#include "Protocol.h"
#include "mcu_sim/McuCommand.h"
#include "mcu_sim/SimulatedFlash.h"

namespace kmr4150::mcusim {

enum class McuMode : std::uint8_t {
  kApplication = mcu::kModeApplication,
  kUpdate = mcu::kModeUpdate
};

// What the MCU's firmware does with each request: the mode it runs in, the guard
// checks of update mode, its flash and the finish state. Knows nothing of frames.
class McuStateMachine {
 public:
  static constexpr std::uint32_t kInfoBlockAddress = mcu::kFlashBase + mcu::kInfoBlockOffset;
  static constexpr std::uint32_t kApplicationAddress = mcu::kFlashBase + mcu::kApplicationOffset;
  static constexpr std::size_t kMaxReadLength = mcu::kBlockLength;
  static constexpr std::uint8_t kAccepted = 1;
  static constexpr std::uint8_t kRefused = 0;

  struct Settings {
    std::size_t flashSize = 512 * 1024;
    McuMode initialMode = McuMode::kApplication;
    // The finish state it starts with: 1 when the flash holds a finished update.
    bool initiallyFinished = false;
    // The fourth field of its device information.
    std::string serial = "SIM-000001";
    std::chrono::milliseconds eraseDuration{300};
    std::array<std::uint8_t, 6> guardWord = mcu::kGuardWord;
    std::array<std::uint8_t, 16> guardBlock = mcu::kGuardBlock;
  };

  struct Answer {
    std::vector<std::uint8_t> payload;
    // How long the MCU is busy before it can answer (the erase).
    std::chrono::milliseconds busyFor{0};
  };

  explicit McuStateMachine(const Settings& settings);

  Answer Handle(McuCommand command, std::span<const std::uint8_t> payload);

  McuMode Mode() const { return mode_; }
  bool Authorised() const { return authorised_; }
  bool Erased() const { return erased_; }
  bool Finished() const { return finished_; }
  unsigned Reboots() const { return reboots_; }
  SimulatedFlash& Flash() { return flash_; }
  const SimulatedFlash& Flash() const { return flash_; }

 private:
  std::uint8_t EnterUpdateMode();
  std::uint8_t Authorise(std::span<const std::uint8_t> payload);
  std::uint8_t Erase();
  std::uint8_t WriteFlash(std::span<const std::uint8_t> payload);
  std::uint8_t FinishUpdate(std::span<const std::uint8_t> payload);
  std::uint8_t Reboot();
  std::vector<std::uint8_t> ReadFlash(std::span<const std::uint8_t> payload) const;
  std::vector<std::uint8_t> DeviceInfo() const;

  Settings settings_;
  SimulatedFlash flash_;
  McuMode mode_;
  bool authorised_ = false;
  bool erased_ = false;
  bool finished_ = false;
  unsigned reboots_ = 0;
};

}  // namespace kmr4150::mcusim
