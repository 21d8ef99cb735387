// Our commands as the modules run them: found through PATH, with the module's environment,
// their standard output collected and their standard error passed on to Mender's log (or
// dropped), each within a time limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kmr4150::mender {

struct ChildResult {
  // The exit status; nullopt when the command did not end by itself (see `failure`).
  std::optional<int> status;
  std::string output;
  // Why there is no status: "cannot start kmr4150-settings: No such file or directory", "did
  // not end within 900 ms", "ended by signal 9".
  std::string failure;
};

class ChildProcess {
 public:
  enum class StandardError { kPassOn, kDrop };

  // Starts argv[0] with the arguments after it, its standard input /dev/null.
  ChildProcess(std::vector<std::string> argv, StandardError standardError);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A command still running is killed and waited for.
  ~ChildProcess();

  // Collects its output until it ends, or until `deadline`, when it is killed.
  ChildResult Finish(std::chrono::steady_clock::time_point deadline);

 private:
  std::vector<std::string> argv_;
  pid_t pid_ = -1;
  int output_ = -1;
  std::string startFailure_;
};

// Runs a command to its end, with a generous limit: an update of the whole flash at 115200 baud
// takes about a minute.
ChildResult RunCommand(std::vector<std::string> argv, ChildProcess::StandardError standardError =
                                                          ChildProcess::StandardError::kPassOn);

}  // namespace kmr4150::mender
