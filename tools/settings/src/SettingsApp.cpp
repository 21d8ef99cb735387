#include "settings_cli/SettingsApp.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BoardConnection.h"
#include "settings_cli/ApplyReportText.h"
#include "settings_cli/BoardSession.h"
#include "settings_cli/CommandLine.h"
#include "settings_cli/Profile.h"

namespace kmr4150::settings {
namespace {

// The whole file, so a reader never sees half a profile.
bool WriteAtomically(const std::string& path, const std::string& content, std::ostream& err) {
  const std::filesystem::path target(path);
  std::filesystem::path temp = target;
  temp += ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << content;
    file.close();
    if (!file) {
      err << "kmr4150-settings: cannot write " << temp.string() << "\n";
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, target, error);
  if (error) {
    err << "kmr4150-settings: cannot write " << path << ": " << error.message() << "\n";
    std::filesystem::remove(temp, error);
    return false;
  }
  return true;
}

int Dump(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const BoardConnection connection;
  if (connection.Result() != 1) {
    err << "kmr4150-settings: " << connection.Reason() << "\n";
    return kExitNoConnection;
  }
  const BoardReading reading = ReadBoard();
  if (reading.failure) {
    err << "kmr4150-settings: " << FailureText(*reading.failure) << "\n";
    return kExitDeviceFailed;
  }
  for (const ProfileEntry& entry : reading.settings) {
    if (auto problem = Problem(*entry.setting, entry.value)) {
      err << "kmr4150-settings: warning: the board holds " << entry.setting->key << " "
          << DisplayValue(*entry.setting, entry.value) << ", which a profile cannot set\n";
    }
  }
  const std::string text = MakeProfile(reading.settings, ReadBoardFacts())
                               .dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) +
                           "\n";
  if (line.file.empty()) {
    out << text;
    return kExitDone;
  }
  return WriteAtomically(line.file, text, err) ? kExitDone : kExitBadProfile;
}

// The profile, or kExitBadProfile with the reasons written (as a report with --json).
std::optional<Profile> LoadProfile(const CommandLine& line, const ApplyOptions& options,
                                   std::ostream& out, std::ostream& err) {
  std::vector<std::string> problems;
  Profile profile;
  std::ifstream file(line.file, std::ios::binary);
  if (!file) {
    problems.push_back(line.file + ": cannot be read");
  } else {
    std::stringstream content;
    content << file.rdbuf();
    ParsedProfile parsed = ParseProfileText(content.str());
    problems = std::move(parsed.problems);
    profile = std::move(parsed.profile);
  }
  if (problems.empty()) return profile;
  if (line.json) {
    ApplyReport report;
    report.problems = problems;
    out << ReportJson(report, options).dump(2) << "\n";
  }
  for (const std::string& problem : problems) err << "kmr4150-settings: " << problem << "\n";
  err << "kmr4150-settings: profile refused, nothing written\n";
  return std::nullopt;
}

int ApplyOrDiff(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const bool diff = line.command == Command::kDiff;
  const ApplyOptions options{.check = diff || line.check, .save = line.save};
  const std::optional<Profile> profile = LoadProfile(line, options, out, err);
  if (!profile) return kExitBadProfile;

  const BoardConnection connection;
  if (connection.Result() != 1) {
    ApplyReport report;
    report.failure = CallFailure{"Connect", connection.Result(), {}, {}};
    if (line.json) out << ReportJson(report, options).dump(2) << "\n";
    err << "kmr4150-settings: " << connection.Reason() << "\n";
    return kExitNoConnection;
  }
  const ApplyReport report = Apply(*profile, options);
  if (line.json) {
    out << ReportJson(report, options)
               .dump(2, ' ', false, nlohmann::detail::error_handler_t::replace)
        << "\n";
  } else {
    out << (diff ? DiffText(report) : ReportText(report, options));
  }
  for (const std::string& problem : report.problems) err << "kmr4150-settings: " << problem << "\n";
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

int RunSettingsApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
    case Command::kDump:
      return Dump(line, out, err);
    case Command::kApply:
    case Command::kDiff:
      return ApplyOrDiff(line, out, err);
  }
  return kExitBadProfile;
}

}  // namespace kmr4150::settings
