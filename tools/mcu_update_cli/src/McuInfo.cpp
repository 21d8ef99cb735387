#include "mcu_update_cli/McuInfo.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "CommandSenders.h"

namespace kmr4150::updater {
namespace {

// The text up to its first zero, with bytes that do not print shown as \xNN.
std::string Printable(const std::uint8_t* text, std::size_t length) {
  std::string result;
  for (std::size_t i = 0; i < length && text[i] != 0; ++i) {
    if (text[i] >= 0x20 && text[i] < 0x7F && text[i] != '\\') {
      result += static_cast<char>(text[i]);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(text[i]));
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

bool PrintMcuInfo(mcu::CommandSenders& commands, std::ostream& out) {
  std::int32_t mode = -1;
  if (commands.CmdQueryMode(&mode) != 1) return false;
  out << "Mode: " << ModeName(mode) << " (" << mode << ")\n";

  std::array<std::uint8_t, 9> field1{};
  std::array<std::uint8_t, 9> field2{};
  std::array<std::uint8_t, 17> field3{};
  std::array<std::uint8_t, 17> field4{};
  std::array<std::uint8_t, 17> field5{};
  const std::int32_t info = commands.CmdQueryDeviceInfo(field1.data(), field2.data(), field3.data(),
                                                        field4.data(), field5.data());
  PrintAnswer(out, "Device information", info,
              Printable(field1.data(), 8) + " | " + Printable(field2.data(), 8) + " | " +
                  Printable(field3.data(), 16) + " | " + Printable(field4.data(), 16) + " | " +
                  Printable(field5.data(), 16));
  std::array<std::uint8_t, 17> text{};
  const std::int32_t textResult = commands.CmdQueryDeviceText(text.data());
  PrintAnswer(out, "Device text", textResult, Printable(text.data(), 16));
  std::uint8_t state = 0;
  const std::int32_t stateResult = commands.CmdQueryFinishState(&state);
  PrintAnswer(out, "Finish state", stateResult, std::to_string(state));
  return true;
}

}  // namespace kmr4150::updater
