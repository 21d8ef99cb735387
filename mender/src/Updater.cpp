#include "Updater.h"

namespace kmr4150::mender {

std::string UpdaterRun::Message() const {
  const std::string message = Text("/result/message");
  if (!message.empty()) return message;
  if (!failure.empty()) return failure;
  return std::string(kUpdaterCommand) + " ended with status " +
         std::to_string(status.value_or(-1)) + " and no report";
}

std::string UpdaterRun::Text(const char* pointer) const {
  if (!report.is_object()) return {};
  const nlohmann::json::json_pointer at(pointer);
  if (!report.contains(at) || !report.at(at).is_string()) return {};
  return report.at(at).get<std::string>();
}

std::optional<bool> UpdaterRun::Flag(const char* pointer) const {
  if (!report.is_object()) return std::nullopt;
  const nlohmann::json::json_pointer at(pointer);
  if (!report.contains(at) || !report.at(at).is_boolean()) return std::nullopt;
  return report.at(at).get<bool>();
}

std::vector<std::string> UpdaterCommandLine(const ModuleConfig& config,
                                            const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{kUpdaterCommand};
  argv.insert(argv.end(), config.updaterOptions.begin(), config.updaterOptions.end());
  argv.emplace_back("--json");
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

UpdaterRun ReadUpdaterRun(const ChildResult& result) {
  UpdaterRun run{result.status, nullptr, result.failure};
  auto report = nlohmann::json::parse(result.output, nullptr, false);
  if (!report.is_discarded() && report.is_object()) {
    run.report = std::move(report);
  } else if (run.failure.empty()) {
    run.failure = std::string(kUpdaterCommand) + " gave no report";
  }
  return run;
}

UpdaterRun RunUpdater(const ModuleConfig& config, const std::vector<std::string>& arguments) {
  return ReadUpdaterRun(RunCommand(UpdaterCommandLine(config, arguments)));
}

}  // namespace kmr4150::mender
