// Any text as the Mender modules' options file: what it accepts is only the updater's known
// options, each with one value that cannot be read as an option, and the options written back
// one a line read the same again.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mender/ModuleConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kmr4150::mender;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = ParseModuleConfig(text);
  if (!read.config) {
    if (read.error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  constexpr std::array<std::string_view, 6> known{"--device",     "--state-dir", "--key-dir",
                                                  "--public-key", "--retries",   "--flash-size"};
  const auto& options = read.config->updaterOptions;
  if (options.size() % 2 != 0) std::abort();
  std::string written;
  for (std::size_t i = 0; i < options.size(); i += 2) {
    const std::string& name = options[i];
    const std::string& value = options[i + 1];
    if (std::find(known.begin(), known.end(), name) == known.end()) std::abort();
    if (value.empty() || value.front() == '-') std::abort();
    if (std::any_of(value.begin(), value.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
      std::abort();
    }
    written += name + " " + value + "\n";
  }
  const auto again = ParseModuleConfig(written);
  if (!again.config || again.config->updaterOptions != options ||
      again.config->stateDir != read.config->stateDir) {
    std::abort();
  }
  return 0;
}
