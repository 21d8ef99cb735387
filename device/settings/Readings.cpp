#include "Readings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kmr4150::settings {

std::string_view StateText(std::span<const Choice> states, std::int32_t code,
                           std::string_view undefined) {
  const auto state = std::ranges::find(states, code, &Choice::code);
  return state == states.end() ? undefined : state->item;
}

std::string VoltsText(std::int32_t millivolts) {
  double volts = static_cast<double>(millivolts) / kMillivoltsPerVolt;
  // printf rounds a value exactly between two tenths to the even one (12.25 to 12.2). Only
  // millivolts ending in 250 or 750 divide to such a value; one step away from zero makes
  // them round the pages' way.
  const std::int64_t thousandths = std::llabs(millivolts) % kMillivoltsPerVolt;
  if (thousandths == 250 || thousandths == 750) {
    volts = std::nextafter(volts, volts < 0 ? -HUGE_VAL : HUGE_VAL);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%2.1f V", volts);
  return text;
}

std::string CelsiusText(std::int32_t celsius) { return std::to_string(celsius) + "\u00B0C"; }

std::string HertzText(std::int32_t hertz) { return std::to_string(hertz) + " Hz"; }

std::string SecondsText(std::int32_t seconds) { return std::to_string(seconds) + " Sec"; }

std::string McuVersionText(std::int32_t version) {
  char text[32];
  std::snprintf(text, sizeof text, "PX318M%02d", version);
  return text;
}

std::string HardwareRevisionText(std::int32_t revision) {
  const auto letter = static_cast<unsigned char>(65u + static_cast<std::uint32_t>(revision));
  if (letter == 0) return {};
  if (letter < 0x80) return std::string(1, static_cast<char>(letter));
  return {static_cast<char>(0xC0 | (letter >> 6)), static_cast<char>(0x80 | (letter & 0x3F))};
}

}  // namespace kmr4150::settings
