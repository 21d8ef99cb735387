#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kmr4150::updater {

struct UpdaterOptions {
  std::string imagePath;
  // Empty: the library's built-in port.
  std::string devicePath;
  unsigned retries = 0;
  // Images larger than this are refused before the MCU is touched.
  std::uint64_t flashSize = KMR_MCU_FLASH_SIZE;
  bool showHelp = false;
  bool showVersion = false;
  bool showInfo = false;  // describe the MCU instead of updating it
  bool quiet = false;     // failures only
};

struct ParsedCommandLine {
  std::optional<UpdaterOptions> options;
  std::string error;  // set when options is empty
};

ParsedCommandLine ParseCommandLine(std::span<const char* const> arguments);
const char* UsageText();

}  // namespace kmr4150::updater
