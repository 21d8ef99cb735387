// --history: the vehicle's update attempts, oldest first, and its firmware record.
#pragma once

#include <string>

#include "update_history/StateFolder.h"

namespace kmr4150::updater {

// A line per attempt ("2026-12-15 04:03:12 UTC  updated  fw.bin  version V1  SHA-256 ...  key
// EA30324DF6B1952A  /dev/ttyS4"), then what the record says.
std::string HistoryText(const history::HistoryRead& history, const history::RecordRead& record);

}  // namespace kmr4150::updater
