#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace kmr4150::mcusim {

// The simulated MCU's flash kept in a file between runs: a raw copy from 0x08000000 on.
std::optional<std::vector<std::uint8_t>> ReadFlashFile(const std::filesystem::path& path);
// Replaces the file as a whole, so that a reader never sees half a flash.
bool WriteFlashFile(const std::filesystem::path& path, std::span<const std::uint8_t> contents);

}  // namespace kmr4150::mcusim
