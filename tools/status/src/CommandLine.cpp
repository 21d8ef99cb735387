/*
 * Turns the argument list into a CommandLine, or into a message about the first argument that
 * breaks a rule. The parser goes through the list once from left to right and touches neither
 * files nor the environment. RunStatusApp acts on the result and prints kUsage, both for --help
 * and after a message.
 */
#include "status_cli/CommandLine.h"

namespace kmr4150::status {

const char* const kUsage =
    "Usage: kmr4150-status [--json | --prometheus | --text] [-o FILE]\n"
    "       kmr4150-status --help | --version\n"
    "\n"
    "Reads the board's live values once and prints them.\n"
    "  --json           one JSON document (the default)\n"
    "  --prometheus     Prometheus metrics, for node-exporter's textfile collector\n"
    "  --text           aligned lines for a person\n"
    "  -o, --output FILE  replace FILE as a whole instead of printing\n"
    "  --state-dir DIR  where the MCU update history is (default $STATE_DIRECTORY, else\n"
    "                   " KMR_STATE_DIR
    ")\n"
    "\n"
    "Exit status: 0 every value read, 1 some device calls failed or the MCU update history is\n"
    "unreadable (their values left out),\n"
    "2 bad arguments, FILE not written or standard output lost, 3 no connection to the board.\n";

std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // Set by whichever form comes first, so that a second one is refused even when it is the same,
  // as in "--json --json".
  bool haveForm = false;
  bool haveOutput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      // Parsing goes on after this, so "--help --bogus" still ends in a message about "--bogus".
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--json" || arg == "--prometheus" || arg == "--text") {
      if (haveForm) return "give one of --json, --prometheus and --text";
      line.form = arg == "--json"         ? Form::kJson
                  : arg == "--prometheus" ? Form::kPrometheus
                                          : Form::kText;
      haveForm = true;
    } else if (arg == "-o" || arg == "--output") {
      if (haveOutput) return arg + " given twice";
      // The size is tested first, so args[i + 1] is not read past the end. An empty name is
      // refused because RunStatusApp takes an empty output to mean printing.
      if (i + 1 == args.size() || args[i + 1].empty()) return arg + " needs a file name";
      // Steps over the value, whatever it looks like: "-o --json" names a file "--json" and
      // chooses no form.
      line.output = args[++i];
      haveOutput = true;
    } else if (arg == "--state-dir") {
      if (line.stateFolder) return arg + " given twice";
      if (i + 1 == args.size() || args[i + 1].empty()) return arg + " needs a folder";
      line.stateFolder = args[++i];
    } else {
      return "unexpected argument '" + arg + "'";
    }
  }
  return line;
}

}  // namespace kmr4150::status
