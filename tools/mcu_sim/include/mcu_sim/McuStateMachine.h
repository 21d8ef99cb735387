#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "GuardValues.h"
#include "mcu_sim/McuCommand.h"
#include "mcu_sim/SimulatedFlash.h"

namespace kmr::mcusim {

enum class McuMode : std::uint8_t { Application = 0, Update = 1 };

// What the MCU's firmware does with each request: the mode it runs in, the guard
// checks of update mode, its flash and the finish state. Knows nothing of frames.
class McuStateMachine {
 public:
  static constexpr std::uint32_t kInfoBlockAddress = 0x0800FFE0;
  static constexpr std::uint32_t kApplicationAddress = 0x08010000;
  static constexpr std::size_t kMaxReadLength = 1024;
  static constexpr std::uint8_t kAccepted = 1;
  static constexpr std::uint8_t kRefused = 0;

  struct Settings {
    std::size_t flashSize = 512 * 1024;
    McuMode initialMode = McuMode::Application;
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

  Answer handle(McuCommand command, std::span<const std::uint8_t> payload);

  McuMode mode() const { return mode_; }
  bool authorised() const { return authorised_; }
  bool erased() const { return erased_; }
  bool finished() const { return finished_; }
  unsigned reboots() const { return reboots_; }
  SimulatedFlash& flash() { return flash_; }
  const SimulatedFlash& flash() const { return flash_; }

 private:
  std::uint8_t enterUpdateMode();
  std::uint8_t authorise(std::span<const std::uint8_t> payload);
  std::uint8_t erase();
  std::uint8_t writeFlash(std::span<const std::uint8_t> payload);
  std::uint8_t finishUpdate(std::span<const std::uint8_t> payload);
  std::uint8_t reboot();
  std::vector<std::uint8_t> readFlash(std::span<const std::uint8_t> payload) const;
  std::vector<std::uint8_t> deviceInfo() const;

  Settings settings_;
  SimulatedFlash flash_;
  McuMode mode_;
  bool authorised_ = false;
  bool erased_ = false;
  bool finished_ = false;
  unsigned reboots_ = 0;
};

}  // namespace kmr::mcusim
