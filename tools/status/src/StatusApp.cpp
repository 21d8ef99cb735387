/*
 * Runs the program from its arguments to its exit status: parse, read the board and the update
 * history, render, then print or replace the file. Messages go to err and the document to out or
 * the file, so the two do not mix. A failed write decides the exit status before a lost connection
 * does, and that before failed calls or an unreadable history.
 */
#include "status_cli/StatusApp.h"

#include <cstdlib>

#include "ProjectVersion.h"
#include "files/FileReplace.h"
#include "files/StandardOutput.h"
#include "status_cli/BoardStatus.h"
#include "status_cli/CommandLine.h"
#include "status_cli/JsonForm.h"
#include "status_cli/PrometheusForm.h"
#include "status_cli/TextForm.h"
#include "update_history/StateFolder.h"

namespace kmr4150::status {
namespace {

std::string FormOf(Form form, const BoardStatus& status) {
  switch (form) {
    case Form::kPrometheus:
      return PrometheusForm(status);
    case Form::kText:
      return TextForm(status);
    // JSON is returned after the switch, so that the function has a result for a value outside the
    // enumeration too.
    case Form::kJson:
      break;
  }
  return JsonForm(status);
}

}  // namespace

int RunStatusApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto parsed = ParseCommandLine(args);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    err << "kmr4150-status: " << *problem << "\n" << kUsage;
    return kExitBadArguments;
  }
  const CommandLine& line = std::get<CommandLine>(parsed);
  // Help and version are answered before the board is read, so they work without one. Help wins
  // when both are given.
  if (line.help) {
    out << kUsage;
    return kExitRead;
  }
  if (line.version) {
    out << VersionLine("kmr4150-status");
    return kExitRead;
  }

  BoardStatus status = ReadBoardStatus();
  // Read even without a connection: a damaged history is then still reported on err, although the
  // forms leave the update out.
  status.lastUpdate =
      ReadLastUpdate(history::ChooseStateFolder(line.stateFolder, std::getenv("STATE_DIRECTORY")));
  if (!status.connected) err << "kmr4150-status: " << status.connectFailure << "\n";
  if (!status.lastUpdate.problem.empty()) {
    err << "kmr4150-status: " << status.lastUpdate.problem << "; the last update is left out\n";
  }
  for (const std::string& function : status.failedCalls) {
    err << "kmr4150-status: " << function << " failed; its values are left out\n";
  }
  // A status without a connection is rendered and written as well, so that FILE tells of the lost
  // board instead of keeping older values.
  const std::string text = FormOf(line.form, status);
  if (line.output.empty() || files::IsStandardOutput(line.output)) {
    out << text << std::flush;
  } else if (const auto reason = files::WriteFile(line.output, text)) {
    // The last file stays as it was; the run fails, so that its unit shows it.
    err << "kmr4150-status: cannot write " << line.output << ": " << *reason << "\n";
    return kExitBadArguments;
  }
  if (!status.connected) return kExitNoConnection;
  return status.failedCalls.empty() && status.lastUpdate.problem.empty() ? kExitRead
                                                                         : kExitSomeFailed;
}

}  // namespace kmr4150::status
