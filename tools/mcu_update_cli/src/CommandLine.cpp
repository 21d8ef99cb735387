#include "mcu_update_cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "UpdateLibrary.h"
#include "mcu_update_cli/ExitStatus.h"

namespace kmr4150::updater {
namespace {

constexpr unsigned kMaxRetries = 100;
constexpr std::uint64_t kLeastFlashSize = mcu::kApplicationOffset;
constexpr std::uint64_t kLargestFlashSize = mcu::UpdateLibrary::kLargestFlash;
// Where the options' texts begin in --help, and the width its paragraphs are wrapped to.
constexpr std::size_t kHelpColumn = 22;
constexpr std::size_t kHelpWidth = 80;
constexpr std::size_t kStatusColumn = 8;

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

std::optional<std::string> SetDevice(std::string_view value, UpdaterOptions& options) {
  if (value.empty()) return "--device needs a path";
  options.devicePath = std::string(value);
  return std::nullopt;
}

std::optional<std::string> SetRetries(std::string_view value, UpdaterOptions& options) {
  if (!ParseNumber(value, options.retries) || options.retries > kMaxRetries) {
    return "--retries needs a number from 0 to 100";
  }
  return std::nullopt;
}

std::optional<std::string> SetFlashSize(std::string_view value, UpdaterOptions& options) {
  std::uint64_t size = 0;
  if (!ParseNumber(value, size) || size < kLeastFlashSize || size > kLargestFlashSize) {
    return "--flash-size needs a number of bytes from 65536 to 16777216";
  }
  options.flashSize = static_cast<std::uint32_t>(size);
  return std::nullopt;
}

// A file or folder named by an option; an empty name is refused.
std::optional<std::string> TakePath(std::string_view value, std::string_view option,
                                    std::optional<std::string>& path) {
  if (value.empty()) return std::string(option) + " needs a path";
  path = std::string(value);
  return std::nullopt;
}

std::optional<std::string> SetSignature(std::string_view value, UpdaterOptions& options) {
  return TakePath(value, "--signature", options.signaturePath);
}

std::optional<std::string> AddPublicKey(std::string_view value, UpdaterOptions& options) {
  std::optional<std::string> path;
  if (auto error = TakePath(value, "--public-key", path)) return error;
  options.publicKeyPaths.push_back(*path);
  return std::nullopt;
}

std::optional<std::string> SetKeyFolder(std::string_view value, UpdaterOptions& options) {
  return TakePath(value, "--key-dir", options.keyFolder);
}

std::optional<std::string> SetStateFolder(std::string_view value, UpdaterOptions& options) {
  return TakePath(value, "--state-dir", options.stateFolder);
}

std::optional<std::string> SetVerify(std::string_view value, UpdaterOptions& options) {
  if (value.empty()) return "--verify needs an image";
  if (!options.imagePath.empty()) return "only one image can be given";
  options.verify = true;
  options.imagePath = value;
  return std::nullopt;
}

template <bool UpdaterOptions::*kFlag>
std::optional<std::string> SetFlag(std::string_view, UpdaterOptions& options) {
  options.*kFlag = true;
  return std::nullopt;
}

constexpr std::array kOptionSpecs{
    OptionSpec{"--device", "", "PATH",
               "serial device of the MCU (default: the built-in port, COM5 of the board)",
               SetDevice},
    OptionSpec{"--retries", "", "N",
               "try a failed block again up to N times (default 0, at most 100)", SetRetries},
    OptionSpec{"--flash-size", "", "BYTES",
               "the MCU's flash size; a larger image is refused before the MCU is touched "
               "(default " KMR_MCU_FLASH_SIZE_TEXT ")",
               SetFlashSize},
    OptionSpec{"--signature", "", "FILE",
               "the image's minisign signature (default: IMAGE.minisig beside it)", SetSignature},
    OptionSpec{"--public-key", "", "FILE",
               "trust this minisign public key too; may be given more than once", AddPublicKey},
    OptionSpec{"--key-dir", "", "DIR",
               "the folder of trusted minisign public keys (*.pub) (default " KMR_FIRMWARE_KEY_DIR
               "); once it exists, only an image signed by one of its keys is flashed",
               SetKeyFolder},
    OptionSpec{"--allow-older", "", "",
               "flash a signed image whose security version (kmr4150-security=N in its trusted "
               "comment) is lower than the highest this MCU was given; the history and the "
               "journal name it",
               SetFlag<&UpdaterOptions::allowOlder>},
    OptionSpec{"--require-signature", "", "",
               "refuse an image that is not signed by a trusted key also where no key folder "
               "exists (always so in a build with KMR_REQUIRE_FIRMWARE_SIGNATURE=ON; this "
               "build: " KMR_REQUIRE_FIRMWARE_SIGNATURE_TEXT ")",
               SetFlag<&UpdaterOptions::requireSignature>},
    OptionSpec{"--state-dir", "", "DIR",
               "where the update history and the firmware records are kept (default "
               "$STATE_DIRECTORY, else " KMR_STATE_DIR ")",
               SetStateFolder},
    OptionSpec{"--history", "", "",
               "print the update attempts recorded on this vehicle, oldest first, and change "
               "nothing",
               SetFlag<&UpdaterOptions::showHistory>},
    OptionSpec{"--info", "", "",
               "print what the MCU says of itself and change nothing; with IMAGE, also whether "
               "the MCU runs it: yes only when the firmware record of its serial says that a "
               "verified update wrote exactly this image, else no or unknown with the reason",
               SetFlag<&UpdaterOptions::showInfo>},
    OptionSpec{"--verify", "", "IMAGE",
               "read the MCU's application area back, compare it with IMAGE and write nothing: "
               "matches (status 0, recorded on this vehicle as a verified update), or how many "
               "blocks differ and the first one's address (status 27); the signature is checked "
               "as for an update; an MCU that runs its application is switched to update mode "
               "for it (without an erase) and restarted afterwards",
               SetVerify},
    OptionSpec{"--restart", "", "",
               "restart the MCU and report its state: brings an MCU back to its application "
               "that was left in update mode with its firmware complete",
               SetFlag<&UpdaterOptions::restart>},
    OptionSpec{"--json", "", "",
               "print one JSON report on standard output at the end, whatever the outcome",
               SetFlag<&UpdaterOptions::json>},
    OptionSpec{"--quiet", "-q", "", "print failures only", SetFlag<&UpdaterOptions::quiet>},
    OptionSpec{"--help", "-h", "", "print this text and exit", SetFlag<&UpdaterOptions::showHelp>},
    OptionSpec{"--version", "", "", "print the program's name and version and exit",
               SetFlag<&UpdaterOptions::showVersion>},
};

const OptionSpec* Find(std::string_view argument) {
  const auto found =
      std::find_if(kOptionSpecs.begin(), kOptionSpecs.end(), [argument](const OptionSpec& spec) {
        return argument == spec.name || (!spec.alias.empty() && argument == spec.alias);
      });
  return found != kOptionSpecs.end() ? &*found : nullptr;
}

// `text` in lines of at most kHelpWidth columns, its first line going on from `column`, the
// others indented by `indent` spaces.
std::string Wrapped(std::string_view text, std::size_t column, std::size_t indent) {
  std::string result;
  for (bool first = true; !text.empty(); first = false) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    if (!first && column + 1 + word.size() > kHelpWidth) {
      result += '\n' + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      result += ' ';
      ++column;
    }
    result += word;
    column += word.size();
  }
  return result;
}

ParsedCommandLine Refused(std::string error, bool json) {
  return {std::nullopt, std::move(error), json};
}

}  // namespace

std::span<const OptionSpec> OptionSpecs() { return kOptionSpecs; }

std::string UsageText() {
  std::string text =
      "usage: kmr4150-mcu-update [options] IMAGE\n"
      "       kmr4150-mcu-update [--device PATH] [--json] --info [IMAGE]\n"
      "       kmr4150-mcu-update [--json] --history\n"
      "       kmr4150-mcu-update [--device PATH] [--json] --restart\n"
      "       kmr4150-mcu-update [options] --verify IMAGE\n"
      "       kmr4150-mcu-update --help | --version\n"
      "Replaces the KMR4150 MCU's firmware with IMAGE, a raw copy of its flash from 0x08000000.\n";
  for (const OptionSpec& spec : kOptionSpecs) {
    std::string left = "  ";
    if (!spec.alias.empty()) left.append(spec.alias).append(", ");
    left += spec.name;
    if (!spec.valueName.empty()) left.append(" ").append(spec.valueName);
    if (left.size() + 1 >= kHelpColumn) {
      left.append("\n").append(kHelpColumn, ' ');
    } else {
      left.resize(kHelpColumn, ' ');
    }
    text += left + Wrapped(spec.help, kHelpColumn, kHelpColumn) + '\n';
  }
  text += Wrapped(
              "Progress goes to standard error: a bar on a terminal, a line per phase elsewhere. "
              "Ctrl+C, SIGTERM or SIGHUP before the erase leaves the flash as it was; during "
              "the write and the verify it stops after the block in flight; from the finish on "
              "it is held back until the MCU is restarted. Either way it reports the MCU's "
              "state; running the update again starts it over from the erase and writes every "
              "block.",
              0, 0) +
          '\n';
  text += "Exit status:\n";
  for (const ExitStatus& status : ExitStatuses()) {
    std::string code = "  " + std::to_string(status.code);
    code.resize(kStatusColumn, ' ');
    text += code + Wrapped(status.meaning, kStatusColumn, kStatusColumn) + '\n';
  }
  return text;
}

ParsedCommandLine ParseCommandLine(std::span<const char* const> arguments) {
  const bool json = std::any_of(arguments.begin(), arguments.end(), [](const char* argument) {
    return std::string_view(argument) == "--json";
  });
  UpdaterOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    if (const OptionSpec* spec = Find(arg)) {
      std::string_view value;
      if (!spec->valueName.empty()) {
        if (i + 1 == arguments.size()) return Refused(std::string(arg) + " needs a value", json);
        value = arguments[++i];
      }
      if (std::optional<std::string> error = spec->apply(value, options)) {
        return Refused(std::move(*error), json);
      }
      if (options.showHelp || options.showVersion) return {options, {}, json};
      continue;
    }
    if (arg.size() > 1 && arg.front() == '-') {
      return Refused("unknown option " + std::string(arg), json);
    }
    if (!options.imagePath.empty()) return Refused("only one image can be given", json);
    options.imagePath = arg;
  }
  if (options.showHistory && (options.showInfo || options.restart || !options.imagePath.empty())) {
    return Refused("--history takes no image, no --info and no --restart", json);
  }
  if (options.verify && (options.showInfo || options.showHistory || options.restart)) {
    return Refused("--verify takes no --info, no --history and no --restart", json);
  }
  if (options.restart && (options.showInfo || !options.imagePath.empty())) {
    return Refused("--restart takes no image and no --info", json);
  }
  if (!options.showInfo && !options.showHistory && !options.restart && options.imagePath.empty()) {
    return Refused("no image given", json);
  }
  return {options, {}, json};
}

}  // namespace kmr4150::updater
