// The simulated MCU's flash kept in a file between runs: a raw copy from 0x08000000 on,
// followed by what the MCU keeps of itself (its mode and finish state) in a trailer of
// kFlashStateSize bytes. A file without the trailer (a raw image) is read as a flash whose
// state is not known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mcu_sim/McuStateMachine.h"

namespace kmr4150::mcusim {

// What the MCU keeps of itself beside its flash, so that a restart finds it as it was left.
struct McuFlashState {
  McuMode mode = McuMode::kApplication;
  bool finished = false;
  bool operator==(const McuFlashState&) const = default;
};

inline constexpr std::size_t kFlashStateSize = 16;

struct FlashFileStart {
  std::vector<std::uint8_t> contents;  // the flash the file holds; empty without a file yet
  std::optional<McuFlashState> state;  // none for a raw image or a new file
  std::string refusal;                 // why path cannot be the flash file; empty when it can
};

// Checks at start that path can serve as the flash file, and reads it: a regular file no
// larger than the flash (and its trailer), or none yet, in a place where it can be written
// later. A device, a FIFO, a folder or a link to nothing is refused at once, without waiting
// on it and without ever replacing it.
FlashFileStart OpenFlashFile(const std::string& path, std::size_t flashSize);

// Replaces the file as a whole, so that a reader never sees half a flash. nullopt when
// written; otherwise the reason.
std::optional<std::string> WriteFlashFile(const std::string& path,
                                          std::span<const std::uint8_t> contents,
                                          const McuFlashState& state);

// How the MCU comes up on `flash`: as it was left when the file says so (`saved`); otherwise
// as a real one does, its boot loader staying in update mode on a blank flash (nothing beyond
// the boot loader written) and starting a finished application on any other.
McuFlashState StartStateOf(std::span<const std::uint8_t> flash,
                           const std::optional<McuFlashState>& saved);

}  // namespace kmr4150::mcusim
