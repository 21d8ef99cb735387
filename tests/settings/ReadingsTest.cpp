// How the pages and kmr4150-status word and scale the board's readings.
#include <gtest/gtest.h>

#include "Catalogue.h"
#include "Readings.h"

namespace kmr4150::settings {
namespace {

TEST(ReadingsTest, NumbersReadAsThePagesShowThem) {
  const std::pair<std::string, std::string> cases[] = {
      {VoltsText(12345), "12.3 V"},
      {VoltsText(3700), "3.7 V"},
      {VoltsText(0), "0.0 V"},
      {VoltsText(-49), "-0.0 V"},
      // Exactly between two tenths: away from zero. Near it: as the binary value lies.
      {VoltsText(12250), "12.3 V"},
      {VoltsText(-12250), "-12.3 V"},
      {VoltsText(3750), "3.8 V"},
      {VoltsText(12350), "12.3 V"},
      {VoltsText(3650), "3.6 V"},  // docs/technician.md's example of kmr4150-board set
      {VoltsText(12450), "12.4 V"},
      {VoltsText(12251), "12.3 V"},
      {CelsiusText(-5), "-5\u00B0C"},
      {CelsiusText(45), "45\u00B0C"},
      {HertzText(50), "50 Hz"},
      {SecondsText(255), "255 Sec"},
      {McuVersionText(7), "PX318M07"},
      {McuVersionText(123), "PX318M123"},
      {McuVersionText(-5), "PX318M-5"},
      {HardwareRevisionText(0), "A"},
      {HardwareRevisionText(25), "Z"},
      {HardwareRevisionText(26), "["},
      // The code wraps as a byte: 191 is 0xFF, Latin-1's y with diaeresis, and 191 + 1 is 0.
      {HardwareRevisionText(190), "\u00FF"},
      {HardwareRevisionText(191), ""},
      {HardwareRevisionText(-65), ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST(ReadingsTest, StatesAndTheirUndefinedTexts) {
  EXPECT_EQ(StateText(kChargeStates, 0), "N/A");
  EXPECT_EQ(StateText(kChargeStates, 4), "Charge Stop.");
  EXPECT_EQ(StateText(kChargeStates, 5), "Undefined");
  EXPECT_EQ(StateText(kPowerTypes, 3), "12V");
  EXPECT_EQ(StateText(kPowerTypes, -1), "Undefined");
  EXPECT_EQ(StateText(kIgnitionStates, 1), "ON");
  EXPECT_EQ(StateText(kDisableEnable, 2), "Undefined");
  EXPECT_EQ(StateText(kPortStates, 0, kPortUndefinedText), "POE power off");
  EXPECT_EQ(StateText(kPortStates, 2, kPortUndefinedText), "undefined");
}

}  // namespace
}  // namespace kmr4150::settings
