// The board's status for a person: a heading per section, then one line per reading with its
// title and its value as the pages show it ("12.3 V", "Charge Now.", "?" when it failed), the
// values in one column.
#pragma once

#include <string>

#include "status_cli/BoardStatus.h"

namespace kmr4150::status {

std::string TextForm(const BoardStatus& status);

}  // namespace kmr4150::status
