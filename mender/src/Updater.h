// kmr4150-mcu-update as the firmware module and the inventory run it: with the vehicle's
// options (ModuleConfig) and --json, its report read back.
#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "mender/ModuleConfig.h"

namespace kmr4150::mender {

inline constexpr const char* kUpdaterCommand = "kmr4150-mcu-update";

struct UpdaterRun {
  std::optional<int> status;
  // The report; null when the updater gave none that parses.
  nlohmann::json report;
  // Why there is no status or no report.
  std::string failure;

  bool Succeeded() const { return status == 0 && !report.is_null(); }
  // What the updater says of the outcome (the report's message, else `failure`).
  std::string Message() const;
  // The report's field at `pointer` as a text, or "" when it is not one.
  std::string Text(const char* pointer) const;
  // The report's field at `pointer` as a truth value, or none when it is not one.
  std::optional<bool> Flag(const char* pointer) const;
};

// The command line: the updater, `config`'s options, --json and `arguments`.
std::vector<std::string> UpdaterCommandLine(const ModuleConfig& config,
                                            const std::vector<std::string>& arguments);

UpdaterRun ReadUpdaterRun(const ChildResult& result);

// Runs the updater to its end, its standard error passed on (with --quiet: its failures).
UpdaterRun RunUpdater(const ModuleConfig& config, const std::vector<std::string>& arguments);

}  // namespace kmr4150::mender
