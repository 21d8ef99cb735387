#pragma once

#include <QString>
#include <optional>

namespace kmr4150 {

// The BIOS version text the device library reports, as the window shows it, or nothing when it
// reports none.
std::optional<QString> ReadBiosVersion();

}  // namespace kmr4150
