#include "settings_cli/ApplyReportText.h"

#include <algorithm>
#include <cstring>

#include "DeviceResult.h"

namespace kmr4150::settings {
namespace {

std::string Keys(const std::vector<const Setting*>& settings) {
  std::string keys;
  for (const Setting* setting : settings) {
    keys += keys.empty() ? "" : ", ";
    keys += setting->key;
  }
  return keys;
}

std::string Count(std::size_t n) { return std::to_string(n) + (n == 1 ? " setting" : " settings"); }

std::string SignalName(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation
                                 : "signal " + std::to_string(signal);
}

Json WrittenJson(const ApplyReport& report) {
  Json written = Json::array();
  for (const Setting* setting : report.written) written.push_back(setting->key);
  return written;
}

std::string WrittenText(const ApplyReport& report) {
  return report.written.empty() ? "Nothing was written.\n"
                                : "Already written: " + Keys(report.written) + "\n";
}

}  // namespace

std::string StopText(int signal) { return "stopped by " + SignalName(signal); }

std::string FailureText(const CallFailure& failure) {
  if (failure.function.empty()) return failure.detail;
  std::string text = failure.function + " failed";
  if (!settings::Succeeded(failure.result))
    text += " (result " + std::to_string(failure.result) + ")";
  if (!failure.settings.empty()) text += " for " + Keys(failure.settings);
  if (!failure.detail.empty()) text += ": " + failure.detail;
  return text;
}

Json ReportJson(const ApplyReport& report, const ApplyOptions& options) {
  Json changes = Json::array();
  for (const Change& change : report.changes) {
    const bool written = std::ranges::find(report.written, change.setting) != report.written.end();
    changes.push_back({{"setting", change.setting->key},
                       {"old", ToJson(*change.setting, change.board)},
                       {"new", ToJson(*change.setting, change.profile)},
                       {"written", written}});
  }
  Json json{{"changed", report.Changed(options)},
            {"check", options.check},
            {"saved", report.saved},
            {"changes", changes}};
  if (!report.problems.empty()) json["problems"] = report.problems;
  if (report.stoppedBy != 0) {
    json["stopped"] = {{"signal", SignalName(report.stoppedBy)},
                       {"message", StopText(report.stoppedBy) + "; nothing more written"},
                       {"already_written", WrittenJson(report)}};
  }
  if (report.failure) {
    Json& failure = json["failure"] = Json::object();
    if (!report.failure->function.empty()) {
      failure["function"] = report.failure->function;
      failure["result"] = report.failure->result;
    }
    failure["message"] = FailureText(*report.failure);
    failure["already_written"] = WrittenJson(report);
  }
  return json;
}

std::string ReportText(const ApplyReport& report, const ApplyOptions& options) {
  // Refused: the problems go to the error stream. A stop says what it left whatever was found.
  if (!report.problems.empty() && report.stoppedBy == 0) return {};
  std::string text;
  for (const Change& change : report.changes) {
    text += std::string(change.setting->key) + ": " + DisplayValue(*change.setting, change.board) +
            " -> " + DisplayValue(*change.setting, change.profile) + "\n";
  }
  if (report.failure) {
    text += "Failed: " + FailureText(*report.failure) + "\n";
    return text + WrittenText(report);
  }
  if (report.stoppedBy != 0) {
    text += "Stopped: " + StopText(report.stoppedBy) + "; nothing more written.\n";
    return text + WrittenText(report);
  }
  if (report.changes.empty()) {
    // Saving writes the flash all the same, which is a change.
    text += report.saved ? "The board already matches the profile.\n"
                         : "No change: the board already matches the profile.\n";
  } else if (options.check) {
    text += "Would change " + Count(report.changes.size()) + "; nothing written.\n";
  } else {
    text += "Changed " + Count(report.written.size()) + ".\n";
  }
  if (report.saved) text += "Saved into the MCU's flash.\n";
  return text;
}

std::string DiffText(const ApplyReport& report) {
  std::string text;
  for (const Change& change : report.changes) {
    text += std::string(change.setting->key) + ": board " +
            DisplayValue(*change.setting, change.board) + ", profile " +
            DisplayValue(*change.setting, change.profile) + "\n";
  }
  if (report.changes.empty()) text += "The board matches the profile.\n";
  return text;
}

}  // namespace kmr4150::settings
