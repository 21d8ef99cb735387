// The arguments of kmr4150-settings.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kmr4150::settings {

enum class Command { kDump, kApply, kDiff, kHelp, kVersion };

struct CommandLine {
  Command command = Command::kHelp;
  std::string file;  // dump: the output file, empty for standard output; apply, diff: the profile
  bool check = false;
  bool save = false;
  bool json = false;
};

// The command line, or why it is not one.
std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace kmr4150::settings
