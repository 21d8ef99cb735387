// How the board's readings are scaled and worded, as the pages show them: the pages and
// kmr4150-status take their units, state texts and number formats from here, so a value reads
// the same in the utility, in a report and in a monitoring system.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Setting.h"

namespace kmr4150::settings {

// Shown for a reading whose device call failed.
inline constexpr std::string_view kFailedReadText = "?";
// The input frequency keeps its unit when its reading failed.
inline constexpr std::string_view kFailedFrequencyText = "? Hz";
// Shown for a code outside the states a reading knows.
inline constexpr std::string_view kUndefinedText = "Undefined";
// The PoE page writes its out-of-range port states in lower case.
inline constexpr std::string_view kPortUndefinedText = "undefined";

// ---- States: the code the board reports, the page's text, a name for machines ----

inline constexpr std::array kIgnitionStates{Choice{"OFF", "off", 0}, Choice{"ON", "on", 1}};
inline constexpr std::array kPowerTypes{Choice{"9~36V(default)", "9-36v_default", 0},
                                        Choice{"Reserved(9~36)", "reserved_9-36v", 1},
                                        Choice{"24V", "24v", 2}, Choice{"12V", "12v", 3}};
inline constexpr std::array kChargeStates{
    Choice{"N/A", "none", 0}, Choice{"Charge Finish.", "charged", 1},
    Choice{"Charge Now.", "charging", 2}, Choice{"Discharge Now.", "discharging", 3},
    Choice{"Charge Stop.", "stopped", 4}};
inline constexpr std::array kPortStates{Choice{"POE power off", "off", 0},
                                        Choice{"POE power on", "on", 1}};

// The text of code among states; undefined for any other code.
std::string_view StateText(std::span<const Choice> states, std::int32_t code,
                           std::string_view undefined = kUndefinedText);

// ---- Units ----

// Supply and backup battery voltages are reported in millivolts.
inline constexpr std::int32_t kMillivoltsPerVolt = 1000;

// ---- Numbers as the pages show them ----

// One decimal and the unit: 12345 mV is "12.3 V". A voltage exactly between two tenths
// (12250 mV) rounds away from zero, "12.3 V", as the pages have always shown it.
std::string VoltsText(std::int32_t millivolts);
// "-5°C".
std::string CelsiusText(std::int32_t celsius);
// "50 Hz".
std::string HertzText(std::int32_t hertz);
// "30 Sec".
std::string SecondsText(std::int32_t seconds);
// "PX318M07"; three digits and more as they are, "PX318M123".
std::string McuVersionText(std::int32_t version);
// One character, 'A' for revision 0, without a range check: the code wraps as a byte does, so
// 26 is "[" and a revision that wraps to 0 is the empty text. Characters from 128 on are
// Latin-1's, in UTF-8.
std::string HardwareRevisionText(std::int32_t revision);

}  // namespace kmr4150::settings
