#pragma once

// Which device the serial link opens.
//
// The built-in path stands for the MCU's fixed port: /dev/ttyS4 (the Linux name of COM5)
// unless the build sets KMR_MCU_SERIAL_DEVICE, for example to /dev/ttyUSB0 or a udev alias.
// Clients of the shared library cannot change it. Programs and tests that link the core
// (the command-line updater's --device option, tests on a pseudo-terminal) override it here.

#include <string>

namespace kmr4150::mcu {

// The device the next Connect opens.
std::string SerialDevicePath();

// Makes the next Connect open `path` instead of the built-in device; an empty path
// restores the built-in one.
void OverrideSerialDevicePath(std::string path);

}  // namespace kmr4150::mcu
