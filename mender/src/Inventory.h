// The inventory script mender-inventory-kmr4150: Mender's key=value lines on the MCU's firmware
// and the board, within a second; what does not answer in time is a value, never a failure.
#pragma once

namespace kmr4150::mender {

inline constexpr const char* kInventoryName = "mender-inventory-kmr4150";

// Prints the inventory. The exit status: 0, or 1 when standard output could not be written.
int RunInventory();

}  // namespace kmr4150::mender
