#pragma once

#include <ostream>

namespace kmr4150::mcu {
class CommandSenders;
}

namespace kmr4150::updater {

// Prints what the MCU says of itself: its mode and the answers of the query commands that
// change nothing (device information, device text, finish state). False when it does not
// answer the mode query.
bool PrintMcuInfo(mcu::CommandSenders& commands, std::ostream& out);

}  // namespace kmr4150::updater
