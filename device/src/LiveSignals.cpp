#include "LiveSignals.h"

#include <cmath>
#include <numbers>

namespace kmr4150::board::live {
namespace {

// base + amplitude * sin(2 pi t / period + phase), rounded.
std::int32_t wobble(Clock t, std::int32_t base, double amplitude, double periodSeconds,
                    double phase = 0.0) {
  const double seconds = std::chrono::duration<double>(t).count();
  const double swing =
      amplitude * std::sin(2.0 * std::numbers::pi * seconds / periodSeconds + phase);
  return base + static_cast<std::int32_t>(std::lround(swing));
}

}  // namespace

std::int32_t supplyMillivolts(Clock t) { return wobble(t, 12500, 500.0, 17.0); }

std::int32_t inputHertz(Clock t) { return wobble(t, 50, 1.0, 13.0); }

std::int32_t batteryMillivolts(Clock t) { return wobble(t, 4050, 150.0, 23.0); }

std::int32_t batteryCelsius(Clock t) { return wobble(t, 26, 3.0, 29.0); }

std::int32_t pseCelsius(Clock t) { return wobble(t, 42, 4.0, 31.0); }

std::int32_t portWatts(int port, Clock t) {
  return port == 1 ? wobble(t, 6, 1.0, 7.0) : wobble(t, 4, 1.0, 11.0, 1.0);
}

std::int32_t axisCounts(int axis, Clock t) {
  switch (axis) {
    case 0:
      return wobble(t, 0, 12.0, 3.0);
    case 1:
      return wobble(t, 0, 12.0, 5.0, 2.0);
    default:
      return wobble(t, 256, 6.0, 4.0, 1.0);
  }
}

std::int32_t batteryStatus(std::int32_t millivolts, bool ignitionOn) {
  if (!ignitionOn) return 3;
  return millivolts >= 4150 ? 1 : 2;
}

}  // namespace kmr4150::board::live
