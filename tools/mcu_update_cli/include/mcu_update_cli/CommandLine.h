#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kmr4150::updater {

struct UpdaterOptions {
  // The image to write; with --info or --verify, the image to compare with (may be empty with
  // --info).
  std::string imagePath;
  // None: the library's built-in port.
  std::optional<std::string> devicePath;
  unsigned retries = 0;
  // Images larger than this are refused before the MCU is touched.
  std::uint32_t flashSize = KMR_MCU_FLASH_SIZE;
  bool showHelp = false;
  bool showVersion = false;
  bool showInfo = false;     // describe the MCU instead of updating it
  bool showHistory = false;  // print the vehicle's update history instead
  bool restart = false;      // restart the MCU instead of updating it
  bool verify = false;       // read the flash back and compare it with the image instead
  // The image's minisign signature; none: IMAGE.minisig.
  std::optional<std::string> signaturePath;
  // Trusted besides the keys of the key folder.
  std::vector<std::string> publicKeyPaths;
  // None: the environment's (KMR_FIRMWARE_KEY_DIR).
  std::optional<std::string> keyFolder;
  // Refuse an image with no good signature even where no key folder exists; the build setting
  // KMR_REQUIRE_FIRMWARE_SIGNATURE makes it so always.
  bool requireSignature = KMR_REQUIRE_FIRMWARE_SIGNATURE;
  // None: $STATE_DIRECTORY, else KMR_STATE_DIR.
  std::optional<std::string> stateFolder;
  // Flash an image of a lower security version than the MCU was given.
  bool allowOlder = false;
  bool quiet = false;  // failures only
  bool json = false;   // one JSON report on standard output at the end
};

// One option of the command line. --help and the manual page list these; a new option is one
// more entry (and its paragraph in the manual page, which a test holds to this table).
struct OptionSpec {
  std::string_view name;       // "--device"
  std::string_view alias;      // "-q", or empty
  std::string_view valueName;  // "PATH"; empty for an option that takes no value
  std::string_view help;       // its lines in --help
  // Takes the option's value (empty when it takes none) into `options`; an error text when the
  // value is refused.
  std::optional<std::string> (*apply)(std::string_view value, UpdaterOptions& options);
};

std::span<const OptionSpec> OptionSpecs();

struct ParsedCommandLine {
  std::optional<UpdaterOptions> options;
  std::string error;  // set when options is empty
  // --json was among the arguments, even when they were refused: the refusal is reported so.
  bool jsonRequested = false;
};

ParsedCommandLine ParseCommandLine(std::span<const char* const> arguments);
std::string UsageText();

}  // namespace kmr4150::updater
