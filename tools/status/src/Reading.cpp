/*
 * Turns a reading's value into text or into a number in base units, guided by its spec.
 */
#include "status_cli/Reading.h"

namespace kmr4150::status {

std::string ReadingText(const Reading& reading) {
  const ReadingSpec& spec = *reading.spec;
  if (reading.Failed()) return std::string(spec.failedText);
  if (const auto* text = std::get_if<std::string>(&reading.value)) return *text;
  if (spec.kind == ReadingKind::kState) {
    return std::string(settings::StateText(spec.states, reading.Code(), spec.undefinedText));
  }
  return spec.text != nullptr ? spec.text(reading.Code()) : std::to_string(reading.Code());
}

double BaseValue(const Reading& reading) {
  // The cast comes before the division, so that the fraction is kept: 1500 with perBaseUnit 1000
  // gives 1.5.
  return static_cast<double>(reading.Code()) / reading.spec->perBaseUnit;
}

}  // namespace kmr4150::status
