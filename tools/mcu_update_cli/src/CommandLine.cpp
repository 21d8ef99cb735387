#include "mcu_update_cli/CommandLine.h"

#include <charconv>
#include <string_view>

#include "Protocol.h"

namespace kmr4150::updater {
namespace {

constexpr unsigned kMaxRetries = 100;
constexpr std::uint64_t kLeastFlashSize = mcu::kApplicationOffset;

ParsedCommandLine Failure(std::string error) { return {std::nullopt, std::move(error)}; }

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

const char* UsageText() {
  return "usage: kmr4150-mcu-update [options] IMAGE\n"
         "       kmr4150-mcu-update [--device PATH] --info\n"
         "       kmr4150-mcu-update --help | --version\n"
         "Replaces the KMR4150 MCU's firmware with IMAGE, a raw copy of its flash from "
         "0x08000000.\n"
         "  --device PATH       serial device of the MCU (default: the built-in port, COM5 of "
         "the board)\n"
         "  --retries N         try a failed block again up to N times (default 0, at most 100)\n"
         "  --flash-size BYTES  the MCU's flash size; a larger image is refused before the MCU\n"
         "                      is touched (default " KMR_MCU_FLASH_SIZE_TEXT
         ")\n"
         "  --info              print what the MCU says of itself and change nothing\n"
         "  --quiet             print failures only\n"
         "Progress goes to standard error: a bar on a terminal, a line per phase elsewhere.\n"
         "Ctrl+C stops after the block in flight; running the update again resumes it.\n"
         "Exit status: 0 updated; 2 bad arguments; 3 image refused; 4 no connection;\n"
         "5 update mode or erase failed; 6 write failed; 7 verify failed; 8 finish failed;\n"
         "9 restart failed; 130 interrupted.\n";
}

ParsedCommandLine ParseCommandLine(std::span<const char* const> arguments) {
  UpdaterOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    if (arg == "--help" || arg == "-h") {
      options.showHelp = true;
      return {options, {}};
    }
    if (arg == "--version") {
      options.showVersion = true;
      return {options, {}};
    }
    if (arg == "--info") {
      options.showInfo = true;
      continue;
    }
    if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
      continue;
    }
    if (arg == "--device" || arg == "--retries" || arg == "--flash-size") {
      if (i + 1 == arguments.size()) return Failure(std::string(arg) + " needs a value");
      const std::string_view value = arguments[++i];
      if (arg == "--device") {
        if (value.empty()) return Failure("--device needs a path");
        options.devicePath = value;
      } else if (arg == "--retries") {
        if (!ParseNumber(value, options.retries) || options.retries > kMaxRetries) {
          return Failure("--retries needs a number from 0 to 100");
        }
      } else if (!ParseNumber(value, options.flashSize) || options.flashSize < kLeastFlashSize) {
        return Failure("--flash-size needs a number of bytes, at least 65536");
      }
      continue;
    }
    if (arg.size() > 1 && arg.front() == '-') return Failure("unknown option " + std::string(arg));
    if (!options.imagePath.empty()) return Failure("only one image can be given");
    options.imagePath = arg;
  }
  if (options.showInfo && !options.imagePath.empty()) {
    return Failure("--info takes no image");
  }
  if (!options.showInfo && options.imagePath.empty()) return Failure("no image given");
  return {options, {}};
}

}  // namespace kmr4150::updater
