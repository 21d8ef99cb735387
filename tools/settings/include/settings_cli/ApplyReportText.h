// What apply and diff print: lines for a person, or one JSON object for a fleet tool.
#pragma once

#include <string>

#include "settings_cli/BoardSession.h"

namespace kmr4150::settings {

// "changed", each setting's old and new value ("written" tells which reached the board), the
// failed call or the stop signal, and what was already written.
Json ReportJson(const ApplyReport& report, const ApplyOptions& options);

std::string ReportText(const ApplyReport& report, const ApplyOptions& options);

// The board against a profile, one line a setting that differs.
std::string DiffText(const ApplyReport& report);

// The function that failed, its result and the setting: "<setter> failed (result 0) for gps".
std::string FailureText(const CallFailure& failure);

// What a stop signal did: "stopped by SIGTERM".
std::string StopText(int signal);

}  // namespace kmr4150::settings
