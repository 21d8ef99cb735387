// Arbitrary trusted comments through the reader of their security version: a comment that names
// one names it again once more text is put around it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "mcu_update_cli/SecurityVersion.h"

using namespace kmr4150::updater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string comment(reinterpret_cast<const char*>(data), size);
  const auto version = SecurityVersionOf(comment);
  const auto* value = std::get_if<std::uint64_t>(&version);
  if (value == nullptr) return 0;
  const auto around = SecurityVersionOf("release " + comment + " signed");
  if (!std::holds_alternative<std::uint64_t>(around) || std::get<std::uint64_t>(around) != *value) {
    std::abort();
  }
  return 0;
}
