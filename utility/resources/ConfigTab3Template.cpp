/*
 * Lays out a page of four full-width frames, one below the other, as constant data. The power type
 * can be read but not chosen, so its frame has a Get button and no choice. One Set button covers
 * all four delay times, whereas the alarm's switch and its hour, minute and second have a button
 * each. Both of these are captioned "Set", and their accessible names tell a screen reader which
 * is which.
 */
#include "ConfigTab3Template.h"

#include "PageTemplates.h"

namespace kmr4150 {
namespace {

using K = ControlKind;
using namespace config_tab3;

// Column headers over the voltage level: startup and shutdown threshold of a 12 V supply,
// then of a 24 V one.
constexpr const char* kSupplyHeader = "      12V       /     24V";
// The runs of spaces in the header above place its two voltages over these two pairs, so a change
// to either text can shift them apart.
constexpr const char* kThresholdHeader = "Startup/Shutdown Startup/Shutdown";

// Both headers stand twice, over the field and over the choice, and end where these end: 123 + 98,
// 102 + 119 and 101 + 120 all make 221. A new width for the field needs the same change in its
// headers.
constexpr DialogControl kControls[] = {
    {K::kGroupBox, 7, 7, 452, 53, "Low Battery Voltage Protection"},
    {K::kLabel, 123, 19, 98, 8, kSupplyHeader},
    {K::kLabel, 249, 19, 98, 8, kSupplyHeader},
    {K::kLabel, 102, 28, 119, 8, kThresholdHeader},
    {K::kLabel, 228, 28, 119, 8, kThresholdHeader},
    {K::kLabelRight, 12, 43, 86, 8, "Voltage Level :"},
    {kVoltageLevelStatus, 101, 40, 120, 14},
    {kVoltageLevelChoice, 227, 40, 120, 50},
    {kSetVoltageLevel, 358, 22, 59, 30, "Set"},

    {K::kGroupBox, 7, 63, 452, 33, "Power Input Type"},
    {K::kLabelRight, 112, 78, 67, 8, "Power Type :"},
    {kPowerTypeStatus, 182, 75, 78, 14},
    {kGetPowerType, 265, 72, 65, 19, "Get"},

    {K::kGroupBox, 7, 99, 452, 51, "Delay Time"},
    {K::kLabelRight, 12, 113, 64, 8, "Delay Off :"},
    {kDelayOffStatus, 79, 110, 40, 14},
    {kDelayOffChoice, 126, 110, 48, 50},
    {K::kLabelRight, 12, 132, 64, 8, "Delay On :"},
    {kDelayOnStatus, 79, 129, 40, 14},
    {kDelayOnChoice, 126, 129, 48, 50},
    {K::kLabelRight, 180, 113, 48, 8, "Power Off :"},
    {kPowerOffTimeStatus, 231, 110, 40, 14},
    {kPowerOffTimeChoice, 276, 110, 48, 100},
    {K::kLabelRight, 180, 132, 48, 8, "Power On :"},
    {kPowerOnTimeStatus, 231, 129, 40, 14},
    {kPowerOnTimeChoice, 276, 129, 48, 100},
    {kSetDelayTime, 338, 114, 88, 26, "Set"},

    {K::kGroupBox, 7, 154, 452, 74, "RTC Wake Up Timer"},
    {K::kLabelRight, 120, 178, 51, 8, "Alarm :"},
    {kAlarmStatus, 174, 175, 40, 14},
    {kAlarmChoice, 219, 175, 44, 50},
    {kSetAlarm, 268, 172, 50, 19, "Set", AccessibleName{"Set Alarm"}},
    {K::kLabel, 38, 206, 52, 8, "Alarm Timer :"},
    {K::kLabelRight, 90, 207, 20, 8, "Hour :"},
    {kAlarmHourStatus, 113, 204, 24, 14},
    {kAlarmHourChoice, 142, 204, 31, 100},
    {K::kLabelRight, 177, 207, 20, 8, "Min :"},
    {kAlarmMinuteStatus, 200, 204, 24, 14},
    {kAlarmMinuteChoice, 229, 204, 31, 100},
    {K::kLabelRight, 265, 207, 20, 8, "Sec :"},
    {kAlarmSecondStatus, 288, 204, 24, 14},
    {kAlarmSecondChoice, 317, 204, 31, 100},
    {kSetAlarmTimer, 355, 201, 68, 19, "Set", AccessibleName{"Set Alarm Timer"}},
};

}  // namespace

const DialogTemplate kConfigTab3Template{131, nullptr, kPageWidth, kPageHeight, kControls};

}  // namespace kmr4150
