/*
 * Keeps one process-wide device path under a mutex and hands out copies; while it is empty,
 * readers get the built-in path.
 */
#include "SerialDevicePath.h"

#include <mutex>
#include <utility>

namespace kmr4150::mcu {

namespace {

std::mutex overrideMutex;
std::string overridePath;

}  // namespace

std::string SerialDevicePath() {
  const std::lock_guard lock(overrideMutex);
  return overridePath.empty() ? std::string(KMR_MCU_SERIAL_DEVICE) : overridePath;
}

void OverrideSerialDevicePath(std::string path) {
  const std::lock_guard lock(overrideMutex);
  overridePath = std::move(path);
}

}  // namespace kmr4150::mcu
