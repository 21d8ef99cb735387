// The update module kmr4150-settings: a payload of one settings profile, applied and saved by
// kmr4150-settings; a rollback applies the board's settings as they were before.
#pragma once

#include <string>

#include "PayloadTree.h"

namespace kmr4150::mender {

inline constexpr const char* kSettingsModuleName = "kmr4150-settings";

// One call of the protocol: `state` as Mender names it. The exit status.
int RunSettingsModule(const std::string& state, const PayloadTree& tree);

}  // namespace kmr4150::mender
