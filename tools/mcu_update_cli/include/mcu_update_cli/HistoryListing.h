// --history: the vehicle's update attempts, oldest first, and its MCUs' firmware records.
#pragma once

#include <string>
#include <vector>

#include "update_history/StateFolder.h"

namespace kmr4150::updater {

// A line per attempt ("2026-12-15 04:03:12 UTC  updated  /srv/fw.bin  version V1  SHA-256 ...
// key EA30324DF6B1952A  /dev/ttyS4"), then a line per record of what it says.
std::string HistoryText(const history::HistoryRead& history,
                        const std::vector<history::StateFolder::NamedRecord>& records);

// What to do about a damaged history at `path`, which stops every update until it is dealt with.
std::string DamagedHistoryAdvice(const std::string& path);

}  // namespace kmr4150::updater
