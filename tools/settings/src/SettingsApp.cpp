#include "settings_cli/SettingsApp.h"

#include <optional>

#include "BoardConnection.h"
#include "BoardLock.h"
#include "KMR4150.h"
#include "ProjectVersion.h"
#include "ShownText.h"
#include "files/FileReplace.h"
#include "files/RegularFileRead.h"
#include "files/StandardOutput.h"
#include "settings_cli/ApplyReportText.h"
#include "settings_cli/BoardSession.h"
#include "settings_cli/CommandLine.h"
#include "settings_cli/Profile.h"

namespace kmr4150::settings {
namespace {

// A report as JSON; a board's text that is not UTF-8 shows with U+FFFD in place of its bytes.
std::string JsonText(const Json& json) {
  return json.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n";
}

// The status of a run that a stop signal ended: 128 + its number, as the shell gives a process
// that the signal ended.
int StoppedStatus(int signal) { return kExitStoppedBase + signal; }

// A run that writes nothing, stopped: no output, which would be partial.
int StoppedWithoutOutput(int signal, std::ostream& err) {
  err << "kmr4150-settings: " << StopText(signal) << "; nothing printed\n";
  return StoppedStatus(signal);
}

int Dump(const CommandLine& line, const StopRequest& stop, std::ostream& out, std::ostream& err) {
  const BoardConnection connection;
  if (!connection.Connected()) {
    err << "kmr4150-settings: " << connection.Reason() << "\n";
    return kExitNoConnection;
  }
  const BoardReading reading = ReadBoard(stop);
  if (stop.Requested()) return StoppedWithoutOutput(stop.Signal(), err);
  if (reading.failure) {
    err << "kmr4150-settings: " << FailureText(*reading.failure) << "\n";
    return kExitDeviceFailed;
  }
  for (const UnsettableValue& value : reading.unsettable) {
    err << "kmr4150-settings: warning: the board holds " << value.setting->key << " "
        << DisplayValue(*value.setting, value.value) << ", which a profile cannot set ("
        << value.reason << "); left out\n";
  }
  const std::string text = JsonText(MakeProfile(reading.settings, ReadBoardFacts()));
  if (line.file.empty() || files::IsStandardOutput(line.file)) {
    out << text;
    return kExitDone;
  }
  if (const auto reason = files::WriteFile(line.file, text)) {
    err << "kmr4150-settings: cannot write " << ShownText(line.file) << ": " << *reason << "\n";
    return kExitBadProfile;
  }
  return kExitDone;
}

// The profile, or kExitBadProfile with the reasons written (as a report with --json).
std::optional<Profile> LoadProfile(const CommandLine& line, const ApplyOptions& options,
                                   std::ostream& out, std::ostream& err) {
  std::vector<std::string> problems;
  Profile profile;
  const files::FileRead file = files::ReadRegularFile(line.file, kMaxProfileBytes);
  if (!file.Read()) {
    problems.push_back(ShownText(line.file) + ": cannot be read: " + file.reason);
  } else {
    ParsedProfile parsed = ParseProfileText(file.content);
    problems = std::move(parsed.problems);
    profile = std::move(parsed.profile);
  }
  if (problems.empty()) return profile;
  if (line.json) {
    ApplyReport report;
    report.problems = problems;
    out << JsonText(ReportJson(report, options));
  }
  for (const std::string& problem : problems) err << "kmr4150-settings: " << problem << "\n";
  err << "kmr4150-settings: profile refused, nothing written\n";
  return std::nullopt;
}

// The report of a run that did not reach the board, and its message.
int NotReached(const CallFailure& failure, const std::string& message, int status,
               const CommandLine& line, const ApplyOptions& options, std::ostream& out,
               std::ostream& err) {
  ApplyReport report;
  report.failure = failure;
  if (line.json) out << JsonText(ReportJson(report, options));
  err << "kmr4150-settings: " << message << "\n";
  return status;
}

int ApplyOrDiff(const CommandLine& line, const StopRequest& stop, std::ostream& out,
                std::ostream& err) {
  const bool diff = line.command == Command::kDiff;
  const ApplyOptions options{.check = diff || line.check, .save = line.save};
  const std::optional<Profile> profile = LoadProfile(line, options, out, err);
  if (!profile) return kExitBadProfile;

  // Held for the whole apply, so that no other program of ours writes a group between our
  // reading it and writing it. --check and diff write nothing and do not take it: what they
  // show is the board of one moment either way, and they never wait behind a running apply.
  std::optional<BoardLock> lock;
  if (!options.check) {
    lock.emplace(kBoardLockTimeout, [&err] {
      err << "kmr4150-settings: waiting for the board lock " << BoardLock::Path()
          << ", held by another program\n";
    });
    if (!lock->Held()) {
      const CallFailure failure{{}, 0, {}, lock->Reason() + "; nothing written"};
      return NotReached(failure, FailureText(failure), kExitBoardLocked, line, options, out, err);
    }
  }
  const BoardConnection connection;
  if (!connection.Connected()) {
    return NotReached({"Connect", connection.Result(), {}, {}}, connection.Reason(),
                      kExitNoConnection, line, options, out, err);
  }
  const ApplyReport report = Apply(*profile, options, stop);
  // What --check and diff found up to the stop is not the board's whole answer.
  if (report.stoppedBy != 0 && options.check) return StoppedWithoutOutput(report.stoppedBy, err);
  if (line.json) {
    out << JsonText(ReportJson(report, options));
  } else {
    out << (diff ? DiffText(report) : ReportText(report, options));
  }
  for (const std::string& problem : report.problems) err << "kmr4150-settings: " << problem << "\n";
  if (report.stoppedBy != 0) {
    err << "kmr4150-settings: " << StopText(report.stoppedBy) << "; nothing more written\n";
    return StoppedStatus(report.stoppedBy);
  }
  if (!report.problems.empty()) {
    err << "kmr4150-settings: profile refused, nothing written\n";
    return kExitBadProfile;
  }
  if (report.failure) {
    err << "kmr4150-settings: " << FailureText(*report.failure) << "\n";
    return kExitDeviceFailed;
  }
  return kExitDone;
}

}  // namespace

int RunSettingsApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const StopRequest& stop) {
  const auto parsed = ParseCommandLine(args);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    err << "kmr4150-settings: " << *problem << "\n" << kUsage;
    return kExitBadProfile;
  }
  const CommandLine& line = std::get<CommandLine>(parsed);
  switch (line.command) {
    case Command::kHelp:
      out << kUsage;
      return kExitDone;
    case Command::kVersion:
      out << VersionLine("kmr4150-settings");
      return kExitDone;
    case Command::kDump:
      return Dump(line, stop, out, err);
    case Command::kApply:
    case Command::kDiff:
      return ApplyOrDiff(line, stop, out, err);
  }
  return kExitBadProfile;
}

}  // namespace kmr4150::settings
