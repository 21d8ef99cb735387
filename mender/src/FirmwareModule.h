// The update module kmr4150-mcu-firmware: a payload of an MCU image and its .minisig, flashed
// by kmr4150-mcu-update with all of its checks; a rollback flashes back the copy of the image
// the MCU ran before.
#pragma once

#include <string>

#include "PayloadTree.h"

namespace kmr4150::mender {

inline constexpr const char* kFirmwareModuleName = "kmr4150-mcu-firmware";

// One call of the protocol: `state` as Mender names it. The exit status.
int RunFirmwareModule(const std::string& state, const PayloadTree& tree);

}  // namespace kmr4150::mender
