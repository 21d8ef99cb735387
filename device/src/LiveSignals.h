// Values the board measures, as smooth deterministic functions of the board's
// clock, so that they move like real readings yet tests can predict their range.
#pragma once

#include <chrono>
#include <cstdint>

namespace kmr4150::board {

enum class Live {
  SupplyVoltage,
  InputFrequency,
  BatteryStatus,
  BatteryVoltage,
  BatteryTemperature,
  PseTemperature,
  TotalConsumption,
  Port1Consumption,
  Port2Consumption,
};
inline constexpr std::size_t kLiveCount = 9;

namespace live {

using Clock = std::chrono::milliseconds;

std::int32_t supplyMillivolts(Clock t);     // 12 V system, 12.0 to 13.0 V
std::int32_t inputHertz(Clock t);           // 49 to 51 Hz
std::int32_t batteryMillivolts(Clock t);    // 3.90 to 4.20 V
std::int32_t batteryCelsius(Clock t);       // 23 to 29 degrees
std::int32_t pseCelsius(Clock t);           // 38 to 46 degrees
std::int32_t portWatts(int port, Clock t);  // powered device on port 1 or 2: 3 to 7 W
// Acceleration in counts of 1/256 g (axis 0 X, 1 Y, 2 Z); the board lies flat, Z feels 1 g.
std::int32_t axisCounts(int axis, Clock t);
// 1 charge finished, 2 charging, 3 discharging (no ignition, no charging).
std::int32_t batteryStatus(std::int32_t millivolts, bool ignitionOn);

}  // namespace live
}  // namespace kmr4150::board
