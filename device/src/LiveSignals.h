// Values the board measures, as smooth deterministic functions of the board's
// clock, so that they move like real readings yet tests can predict their range.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace kmr4150::board {

enum class Live {
  kSupplyVoltage,
  kInputFrequency,
  kBatteryStatus,
  kBatteryVoltage,
  kBatteryTemperature,
  kPseTemperature,
  kTotalConsumption,
  kPort1Consumption,
  kPort2Consumption,
};
inline constexpr std::size_t kLiveCount = 9;
// Their names where a reading is kept (the state file), in the order above.
inline constexpr std::array<std::string_view, kLiveCount> kLiveNames{
    "supplyVoltage",    "inputFrequency",     "batteryStatus",
    "batteryVoltage",   "batteryTemperature", "pseTemperature",
    "totalConsumption", "port1Consumption",   "port2Consumption",
};

namespace live {

using Clock = std::chrono::milliseconds;

std::int32_t SupplyMillivolts(Clock t);     // 12 V system, 12.0 to 13.0 V
std::int32_t InputHertz(Clock t);           // 49 to 51 Hz
std::int32_t BatteryMillivolts(Clock t);    // 3.90 to 4.20 V
std::int32_t BatteryCelsius(Clock t);       // 23 to 29 degrees
std::int32_t PseCelsius(Clock t);           // 38 to 46 degrees
std::int32_t PortWatts(int port, Clock t);  // powered device on port 1 or 2: 3 to 7 W
// Acceleration in counts of 1/256 g (axis 0 X, 1 Y, 2 Z); the board lies flat, Z feels 1 g.
std::int32_t AxisCounts(int axis, Clock t);
// 1 charge finished, 2 charging, 3 discharging (no ignition, no charging).
std::int32_t BatteryStatus(std::int32_t millivolts, bool ignitionOn);

}  // namespace live
}  // namespace kmr4150::board
