#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "UpdateLibrary.h"

namespace kmr4150::updater {

// The bytes as they are where they print, every other byte (and the backslash) as \xNN.
std::string Printable(std::string_view bytes);
// "application", "update mode" or "unknown".
const char* ModeName(std::int32_t mode);
// What --info prints: the mode and the answers of the queries that change nothing.
void PrintMcuInformation(const mcu::McuInformation& information, std::ostream& out);

}  // namespace kmr4150::updater
