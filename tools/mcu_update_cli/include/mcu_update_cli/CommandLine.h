#pragma once

#include <optional>
#include <span>
#include <string>

namespace kmr4150::updater {

struct UpdaterOptions {
  std::string imagePath;
  // Empty: the library's built-in port.
  std::string devicePath;
  unsigned retries = 0;
  bool showHelp = false;
};

struct ParsedCommandLine {
  std::optional<UpdaterOptions> options;
  std::string error;  // set when options is empty
};

ParsedCommandLine ParseCommandLine(std::span<const char* const> arguments);
const char* UsageText();

}  // namespace kmr4150::updater
