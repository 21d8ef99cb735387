// The simulated MCU's flash kept in a file between runs: a raw copy from 0x08000000 on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kmr4150::mcusim {

struct FlashFileStart {
  std::vector<std::uint8_t> contents;  // the flash the file holds; empty without a file yet
  std::string refusal;                 // why path cannot be the flash file; empty when it can
};

// Checks at start that path can serve as the flash file, and reads it: a regular file no
// larger than the flash, or none yet, in a place where it can be written later. A device, a
// FIFO or a folder is refused at once, without waiting on it and without ever replacing it.
FlashFileStart OpenFlashFile(const std::string& path, std::size_t flashSize);

// Replaces the file as a whole, so that a reader never sees half a flash. nullopt when
// written; otherwise the reason.
std::optional<std::string> WriteFlashFile(const std::string& path,
                                          std::span<const std::uint8_t> contents);

}  // namespace kmr4150::mcusim
