// The updater's options on this vehicle, as the Mender modules and the inventory pass them on:
// /etc/kmr4150/mender-mcu.conf, one option and its value a line ("--device /dev/ttyS4").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kmr4150::mender {

inline constexpr const char* kDefaultConfigPath = "/etc/kmr4150/mender-mcu.conf";
// Names another file than kDefaultConfigPath.
inline constexpr const char* kConfigVariable = "KMR4150_MENDER_CONF";
inline constexpr std::size_t kMaxConfigBytes = 64 * 1024;

struct ModuleConfig {
  // For kmr4150-mcu-update, in the file's order: each known option followed by its value.
  std::vector<std::string> updaterOptions;
  // The --state-dir given, if any: the modules keep their copies of images below it.
  std::optional<std::string> stateDir;
};

struct ConfigRead {
  std::optional<ModuleConfig> config;
  // Why the text was refused, e.g. "line 3: --signature is not an option the modules pass on".
  std::string error;
};

// Empty lines and lines starting with '#' are skipped. Every other line holds one of the
// updater's options that take a value (--device, --state-dir, --key-dir, --public-key,
// --retries, --flash-size), white space, and its value: an absolute path, or a whole number
// for --retries (0 to 100) and --flash-size. A value never starts with '-' and holds no
// control character, a tab included, so that no line can add an option or change what runs.
// Each option is given once, --public-key as often as needed.
ConfigRead ParseModuleConfig(std::string_view text);

// The file that $KMR4150_MENDER_CONF names, else kDefaultConfigPath; a missing default file
// gives no options (the updater's defaults). A file that cannot be read or is refused is an
// error naming it.
ConfigRead LoadModuleConfig();

}  // namespace kmr4150::mender
