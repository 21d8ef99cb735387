#include "mcu_update_cli/McuText.h"

#include <cstdio>

namespace kmr4150::updater {
namespace {

void PrintAnswer(std::ostream& out, const char* what, std::int32_t result,
                 const std::string& text) {
  out << what << ": ";
  if (result == 1) {
    out << text << '\n';
  } else {
    out << "(no answer, code " << result << ")\n";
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
  out << "Mode: " << ModeName(information.mode) << " (" << information.mode << ")\n";
  const auto& fields = information.deviceInfo;
  PrintAnswer(out, "Device information", information.deviceInfoResult,
              Printable(fields[0]) + " | " + Printable(fields[1]) + " | " + Printable(fields[2]) +
                  " | " + Printable(fields[3]) + " | " + Printable(fields[4]));
  PrintAnswer(out, "Device text", information.deviceTextResult, Printable(information.deviceText));
  PrintAnswer(out, "Finish state", information.finishStateResult,
              std::to_string(information.finishState));
}

}  // namespace kmr4150::updater
