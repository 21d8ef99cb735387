#pragma once

// What programs and tests that link the library's code may change in its single instance
// (the one behind the exported functions): the serial device it opens and its clock. Clients
// of the shared library cannot reach these.

#include <string>

namespace kmr4150::mcu {

class Clock;

// Makes the next Connect open `path` instead of the built-in device, which is /dev/ttyS4
// (the Linux name of COM5) unless the build sets KMR_MCU_SERIAL_DEVICE. An empty path is
// refused (std::invalid_argument), so that a helper that failed to make a device can never
// send a test's commands to the real port.
void OverrideSerialDevicePath(const std::string& path);
// The device the next Connect opens.
std::string SerialDevicePath();

// Replaces the clock of the instance; nullptr restores the real one. The caller keeps
// `clock` alive until it is replaced again.
void OverrideClock(Clock* clock);
// The clock of the instance: forwards to the one installed at the time of each call.
Clock& OverridableClock();

}  // namespace kmr4150::mcu
