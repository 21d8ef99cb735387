// kmr4150-status: the board's live values, read once, as JSON, Prometheus metrics or text.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kmr4150::status {

enum ExitStatus : int {
  kExitRead = 0,
  kExitSomeFailed = 1,    // the output is complete but for the values of failed calls
  kExitBadArguments = 2,  // also: the output file was not written, or standard output lost
  kExitNoConnection = 3,
};

// args without the program name.
int RunStatusApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kmr4150::status
