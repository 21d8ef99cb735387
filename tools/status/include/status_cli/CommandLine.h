// The arguments of kmr4150-status.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kmr4150::status {

enum class Form { kJson, kPrometheus, kText };

struct CommandLine {
  Form form = Form::kJson;
  std::string output;                      // the file to replace, empty for standard output
  std::optional<std::string> stateFolder;  // of the MCU update history
  bool help = false;
  bool version = false;
};

// args without the program name; the command line, or why it is not one.
std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace kmr4150::status
