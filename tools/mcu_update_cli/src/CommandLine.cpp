#include "mcu_update_cli/CommandLine.h"

#include <charconv>
#include <string_view>

namespace kmr4150::updater {
namespace {

constexpr unsigned kMaxRetries = 100;

ParsedCommandLine failure(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

const char* UsageText() {
  return "usage: kmr4150-mcu-update [--device PATH] [--retries N] IMAGE\n"
         "Replaces the KMR4150 MCU's firmware with IMAGE, a raw copy of its flash from "
         "0x08000000.\n"
         "  --device PATH   serial device of the MCU (default: the built-in port, COM5 of the "
         "board)\n"
         "  --retries N     try a failed block again up to N times (default 0, at most 100)\n"
         "Exit status: 0 updated; 2 bad arguments; 3 image refused; 4 no connection;\n"
         "5 update mode or erase failed; 6 write failed; 7 verify failed; 8 finish failed;\n"
         "9 restart failed.\n";
}

ParsedCommandLine ParseCommandLine(std::span<const char* const> arguments) {
  UpdaterOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    if (arg == "--help" || arg == "-h") {
      options.showHelp = true;
      return {options, {}};
    }
    if (arg == "--device" || arg == "--retries") {
      if (i + 1 == arguments.size()) return failure(std::string(arg) + " needs a value");
      const std::string_view value = arguments[++i];
      if (arg == "--device") {
        if (value.empty()) return failure("--device needs a path");
        options.devicePath = value;
        continue;
      }
      unsigned retries = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), retries);
      if (error != std::errc{} || end != value.data() + value.size() || retries > kMaxRetries) {
        return failure("--retries needs a number from 0 to 100");
      }
      options.retries = retries;
      continue;
    }
    if (arg.size() > 1 && arg.front() == '-') return failure("unknown option " + std::string(arg));
    if (!options.imagePath.empty()) return failure("only one image can be given");
    options.imagePath = arg;
  }
  if (options.imagePath.empty()) return failure("no image given");
  return {options, {}};
}

}  // namespace kmr4150::updater
