/*
 * Computes the simulated measurements. Apart from BatteryStatus, which picks a code from a voltage
 * and the ignition, the functions pass a centre, a swing and a period to Wobble. No state is kept,
 * so the same clock value gives the same reading.
 */
#include "LiveSignals.h"

#include <cmath>
#include <numbers>

namespace kmr4150::board::live {
namespace {

// base + amplitude * sin(2 pi t / period + phase), rounded.
std::int32_t Wobble(Clock t, std::int32_t base, double amplitude, double periodSeconds,
                    double phase = 0.0) {
  const double seconds = std::chrono::duration<double>(t).count();
  const double swing =
      amplitude * std::sin(2.0 * std::numbers::pi * seconds / periodSeconds + phase);
  // lround takes halves away from zero: with base 6 and amplitude 1, a swing of 0.5 already reads
  // 7.
  return base + static_cast<std::int32_t>(std::lround(swing));
}

}  // namespace

std::int32_t SupplyMillivolts(Clock t) { return Wobble(t, 12500, 500.0, 17.0); }

std::int32_t InputHertz(Clock t) { return Wobble(t, 50, 1.0, 13.0); }

std::int32_t BatteryMillivolts(Clock t) { return Wobble(t, 4050, 150.0, 23.0); }

std::int32_t BatteryCelsius(Clock t) { return Wobble(t, 26, 3.0, 29.0); }

std::int32_t PseCelsius(Clock t) { return Wobble(t, 42, 4.0, 31.0); }

std::int32_t PortWatts(int port, Clock t) {
  return port == 1 ? Wobble(t, 6, 1.0, 7.0) : Wobble(t, 4, 1.0, 11.0, 1.0);
}

std::int32_t AxisCounts(int axis, Clock t) {
  switch (axis) {
    case 0:
      return Wobble(t, 0, 12.0, 3.0);
    case 1:
      return Wobble(t, 0, 12.0, 5.0, 2.0);
    default:
      return Wobble(t, 256, 6.0, 4.0, 1.0);
  }
}

// Ignition is tested first, so a full battery without ignition still gives 3.
std::int32_t BatteryStatus(std::int32_t millivolts, bool ignitionOn) {
  if (!ignitionOn) return 3;
  return millivolts >= 4150 ? 1 : 2;
}

}  // namespace kmr4150::board::live
