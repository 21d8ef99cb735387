// The board's status as one JSON document: "up", the failed device calls, then an object per
// section. A state is {"code": 2, "text": "Charge Now."}, a measure a number in its base unit
// (volts, °C, hertz, watts, seconds), a version a text; a failed reading is null.
#pragma once

#include <string>

#include "status_cli/BoardStatus.h"

namespace kmr4150::status {

std::string JsonForm(const BoardStatus& status);

}  // namespace kmr4150::status
