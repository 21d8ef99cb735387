#include "mcu_sim/FlashFile.h"

#include "files/FileReplace.h"
#include "files/RegularFileRead.h"

namespace kmr4150::mcusim {

FlashFileStart OpenFlashFile(const std::string& path, std::size_t flashSize) {
  const files::FileRead read = files::ReadRegularFile(path, flashSize);
  if (read.status == files::FileRead::Status::kRefused) return {{}, read.reason};
  if (std::optional<std::string> unwritable = files::CheckReplaceable(path)) {
    return {{}, "cannot be written: " + *unwritable};
  }
  return {std::vector<std::uint8_t>(read.content.begin(), read.content.end()), {}};
}

std::optional<std::string> WriteFlashFile(const std::string& path,
                                          std::span<const std::uint8_t> contents) {
  return files::WriteFile(
      path, std::string_view(reinterpret_cast<const char*>(contents.data()), contents.size()));
}

}  // namespace kmr4150::mcusim
