// What values the MCU accepts for its settings; a setter given anything else
// fails and changes nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace kmr4150::board {

inline bool IsSwitch(std::int32_t value) { return value == 0 || value == 1; }

inline bool InRange(std::int32_t value, std::int32_t min, std::int32_t max) {
  return value >= min && value <= max;
}

// Four decimal numbers 0 to 255 separated by dots, such as 10.1.2.3.
bool IsDottedAddress(std::string_view text);

inline constexpr std::int32_t kWatchdogMinSeconds = 3;
inline constexpr std::int32_t kWatchdogMaxSeconds = 255;
inline constexpr std::int32_t kLastVoltageLevel = 3;
inline constexpr std::int32_t kLastDelayTimeCode = 7;
inline constexpr std::int32_t kLastPort = 65535;
inline constexpr std::int32_t kLongestTrackerPeriod = 24 * 60 * 60;
inline constexpr std::int32_t kLargestTrackerCode = 255;

}  // namespace kmr4150::board
