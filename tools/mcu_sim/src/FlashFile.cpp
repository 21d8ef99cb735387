#include "mcu_sim/FlashFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace kmr4150::mcusim {

std::optional<std::vector<std::uint8_t>> ReadFlashFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

bool WriteFlashFile(const std::filesystem::path& path, std::span<const std::uint8_t> contents) {
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(contents.data()),
              static_cast<std::streamsize>(contents.size()));
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  return !error;
}

}  // namespace kmr4150::mcusim
