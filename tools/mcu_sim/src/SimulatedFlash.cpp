/*
 * Models flash as a byte vector whose index is the address less kBase. Erase and Program act on a
 * whole range or not at all, while Read and Load cut down to what fits.
 */
#include "mcu_sim/SimulatedFlash.h"

#include <algorithm>

namespace kmr4150::mcusim {

SimulatedFlash::SimulatedFlash(std::size_t size) : cells_(size, kErased) {}

bool SimulatedFlash::Contains(std::uint32_t address, std::size_t length) const {
  if (address < kBase) return false;
  const std::size_t offset = address - kBase;
  // Subtracting avoids the overflow that offset + length could have. With 256 cells and offset
  // 240, length 16 fits and 17 does not.
  return offset <= cells_.size() && length <= cells_.size() - offset;
}

void SimulatedFlash::Erase(std::uint32_t address, std::size_t length) {
  if (!Contains(address, length)) return;
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(address - kBase);
  std::fill(first, first + static_cast<std::ptrdiff_t>(length), kErased);
}

bool SimulatedFlash::Program(std::uint32_t address, std::span<const std::uint8_t> data) {
  if (!Contains(address, data.size())) return false;
  const std::size_t offset = address - kBase;
  // Every cell is checked before the first is changed, so a refused block leaves the flash as it
  // was.
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::uint8_t cell = cells_[offset + i];
    if (cell != kErased && cell != data[i]) return false;
  }
  std::copy(data.begin(), data.end(), cells_.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

std::vector<std::uint8_t> SimulatedFlash::Read(std::uint32_t address, std::size_t length) const {
  if (address < kBase || address - kBase >= cells_.size()) return {};
  const std::size_t offset = address - kBase;
  // With 256 cells, offset 240 and length 32, this returns the last 16.
  const std::size_t count = std::min(length, cells_.size() - offset);
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(offset);
  return {first, first + static_cast<std::ptrdiff_t>(count)};
}

void SimulatedFlash::Load(std::span<const std::uint8_t> image) {
  // Clears first, so a short image leaves nothing of earlier contents behind it.
  std::fill(cells_.begin(), cells_.end(), kErased);
  std::copy_n(image.begin(), std::min(image.size(), cells_.size()), cells_.begin());
}

}  // namespace kmr4150::mcusim
