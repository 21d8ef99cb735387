#include "mcu_update_cli/McuText.h"

#include <cstdio>

namespace kmr4150::updater {
namespace {

// The answer's value as `text` puts it, or its code when it has none.
template <typename T, typename Text>
void PrintAnswer(std::ostream& out, const char* what, const mcu::McuAnswer<T>& answer,
                 Text&& text) {
  out << what << ": ";
  if (answer.value) {
    out << text(*answer.value) << '\n';
  } else {
    out << "(no answer, code " << answer.code << ")\n";
  }
}

}  // namespace

std::string Printable(std::string_view bytes) {
  std::string result;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      result += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
      result += escaped;
    }
  }
  return result;
}

const char* ModeName(std::int32_t mode) {
  switch (mode) {
    case 0:
      return "application";
    case 1:
      return "update mode";
    default:
      return "unknown";
  }
}

void PrintMcuInformation(const mcu::McuInformation& information, std::ostream& out) {
  PrintAnswer(out, "Mode", information.mode, [](std::int32_t mode) {
    return std::string(ModeName(mode)) + " (" + std::to_string(mode) + ")";
  });
  PrintAnswer(out, "Device information", information.deviceInfo,
              [](const std::array<std::string, 5>& fields) {
                return Printable(fields[0]) + " | " + Printable(fields[1]) + " | " +
                       Printable(fields[2]) + " | " + Printable(fields[3]) + " | " +
                       Printable(fields[4]);
              });
  PrintAnswer(out, "Device text", information.deviceText,
              [](const std::string& text) { return Printable(text); });
  PrintAnswer(out, "Finish state", information.finishState,
              [](std::uint8_t state) { return std::to_string(state); });
}

}  // namespace kmr4150::updater
