#include "settings_cli/CommandLine.h"

namespace kmr4150::settings {

const char* const kUsage =
    "Usage: kmr4150-settings dump [-o FILE]\n"
    "       kmr4150-settings apply FILE [--check] [--save] [--json]\n"
    "       kmr4150-settings diff FILE\n"
    "       kmr4150-settings --help | --version\n"
    "\n"
    "  dump    write the board's settings as a JSON profile\n"
    "  apply   write the settings of a profile that differ from the board's\n"
    "            --check  write nothing, say what would change\n"
    "            --save   save the settings into the MCU's flash at the end\n"
    "            --json   print a machine-readable report\n"
    "  diff    show where the board differs from a profile\n"
    "\n"
    "Exit status: 0 done, 1 a device call failed, 2 bad profile, arguments, output\n"
    "file or standard output, 3 no connection to the board, 4 the board lock was not\n"
    "granted, 130, 143 or 129 stopped by SIGINT, SIGTERM or SIGHUP (a second one\n"
    "ends it at once).\n";

std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty()) return std::string("no command given");
  const std::string& command = args[0];
  // The command is still the default kHelp. Arguments after help or --version are ignored.
  if (command == "-h" || command == "--help" || command == "help") return line;
  if (command == "--version") {
    line.command = Command::kVersion;
    return line;
  }
  if (command == "dump") {
    line.command = Command::kDump;
  } else if (command == "apply") {
    line.command = Command::kApply;
  } else if (command == "diff") {
    line.command = Command::kDiff;
  } else {
    return "unknown command '" + command + "'";
  }

  bool haveFile = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (line.command == Command::kDump && (arg == "-o" || arg == "--output")) {
      // The end is tested first, so args[i + 1] is never read past the list. An empty name is
      // refused because an empty file means standard output.
      if (i + 1 == args.size() || args[i + 1].empty()) return arg + " needs a file name";
      // Steps over the name, which the loop would otherwise refuse as an argument of its own.
      line.file = args[++i];
      haveFile = true;
    } else if (line.command == Command::kApply && arg == "--check") {
      line.check = true;
    } else if (line.command == Command::kApply && arg == "--save") {
      line.save = true;
    } else if (line.command == Command::kApply && arg == "--json") {
      line.json = true;
    } else if (line.command != Command::kDump && !arg.starts_with("-") && !haveFile) {
      line.file = arg;
      haveFile = true;
    } else {
      // Also reached by a second profile ("apply a b" stops at 'b') and by another command's
      // option, such as "diff --save".
      return "unexpected argument '" + arg + "' for " + command;
    }
  }
  if (line.command != Command::kDump && !haveFile) return command + " needs a profile file";
  // Checked after the loop, so the order of the two options makes no difference.
  if (line.check && line.save) return "--check writes nothing, so it cannot --save";
  return line;
}

}  // namespace kmr4150::settings
