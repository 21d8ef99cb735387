#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Protocol.h"

namespace kmr4150::mcusim {

// The MCU's flash memory, addressed from its base 0x08000000. Erased cells read 0xFF;
// programming a cell that is neither erased nor already holding the new value fails,
// as on the real part, so a repeated block write is harmless but a write over stale
// contents is caught.
class SimulatedFlash {
 public:
  static constexpr std::uint32_t kBase = mcu::kFlashBase;
  static constexpr std::uint8_t kErased = 0xFF;

  explicit SimulatedFlash(std::size_t size);

  std::size_t Size() const { return cells_.size(); }
  const std::vector<std::uint8_t>& Contents() const { return cells_; }

  bool Contains(std::uint32_t address, std::size_t length) const;
  void Erase(std::uint32_t address, std::size_t length);
  bool Program(std::uint32_t address, std::span<const std::uint8_t> data);
  // The cells from address on, at most length of them; nothing outside the flash.
  std::vector<std::uint8_t> Read(std::uint32_t address, std::size_t length) const;

  // Copies saved contents to the start of the flash (the rest stays erased).
  void Load(std::span<const std::uint8_t> image);

 private:
  std::vector<std::uint8_t> cells_;
};

}  // namespace kmr4150::mcusim
