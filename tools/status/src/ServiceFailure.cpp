#include "status_cli/ServiceFailure.h"

#include <array>

#include "files/FileReplace.h"
#include "status_cli/Exposition.h"
#include "status_cli/UpMetric.h"

namespace kmr4150::status {
namespace {

constexpr const char* kUsage =
    "Usage: kmr4150-status-down FILE\n"
    "\n"
    "Run by kmr4150-status.service after each run: when the run failed ($SERVICE_RESULT other\n"
    "than success, or unset), replaces FILE with kmr4150_up 0.\n";

// The statuses of a program that could not be run: the loader's, systemd's.
std::string StatusMeaning(const std::string& status) {
  if (status == "127") return ": the program or a library it needs (libKMR4150.so) is missing";
  if (status == "203") return ": the program cannot be executed";  // systemd's EXIT_EXEC
  return "";
}

}  // namespace

std::optional<std::string> RunFailure(const ServiceRun& run) {
  if (run.result == "success") return std::nullopt;
  if (!run.result) return "run by hand";
  const std::string status = run.exitStatus.value_or("?");
  if (run.exitCode == "exited") return "exited with status " + status + StatusMeaning(status);
  if (run.exitCode == "killed" || run.exitCode == "dumped") return "killed by signal " + status;
  return "ended with the result " + *run.result;
}

int RunStatusDown(const std::vector<std::string>& args, const ServiceRun& run, std::ostream& out,
                  std::ostream& err) {
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    out << kUsage;
    return 0;
  }
  if (args.size() != 1 || args[0].empty() || args[0].starts_with('-')) {
    err << "kmr4150-status-down: one textfile expected\n" << kUsage;
    return 2;
  }
  const std::optional<std::string> failure = RunFailure(run);
  if (!failure) return 0;
  const std::string& file = args[0];
  const std::array gauges{UpGauge(false)};
  if (const auto reason = files::WriteFile(file, ExpositionText(gauges))) {
    err << "kmr4150-status-down: kmr4150-status " << *failure << "; cannot write " << file << ": "
        << *reason << "\n";
    return 1;
  }
  err << "kmr4150-status-down: kmr4150-status " << *failure << "; " << file
      << " now says kmr4150_up 0\n";
  return 0;
}

}  // namespace kmr4150::status
