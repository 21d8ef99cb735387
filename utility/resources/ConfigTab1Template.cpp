/*
 * Lays out a page as constant data: a full-width frame of readings with one Update button, then
 * five frames of settings in two columns. A setting's row holds a label, a field and a choice. The
 * Set button of a frame serves its rows together, so the three WWAN choices share one, while the
 * "WDT" frame has a button for each of its two rows. The ids come from the header, so that the
 * page's code can reach the same controls.
 */
#include "ConfigTab1Template.h"

#include "PageTemplates.h"

namespace kmr4150 {
namespace {

using K = ControlKind;
using namespace config_tab1;

// Left, top, width and height count from the page, not from the frame around a control: the "GPS"
// frame spans 122 to 163 downwards and its field stands at 137. A frame moved alone leaves its
// contents behind. The height of a choice covers rows below it as well (83 + 50 = 133, though the
// next choice starts at 102), so that overlap is expected.
constexpr DialogControl kControls[] = {
    {K::kGroupBox, 7, 7, 452, 55, "System Info"},
    {K::kLabelRight, 10, 23, 55, 8, "BIOS Version :"},
    {kBiosVersion, 68, 20, 52, 14},
    {K::kLabelRight, 127, 23, 65, 8, "MCU Version :"},
    {kMcuVersion, 195, 20, 52, 14},
    {K::kLabelRight, 256, 23, 75, 8, "Hardware Version :"},
    {kHwVersion, 334, 20, 52, 14},
    {K::kLabelRight, 10, 43, 55, 8, "Ignition :"},
    {kIgnition, 68, 40, 52, 14},
    {K::kLabelRight, 127, 43, 65, 8, "Input Voltage :"},
    {kSupplyVoltage, 195, 40, 52, 14},
    {K::kLabelRight, 256, 43, 75, 8, "Frequency-In :"},
    {kInputFrequency, 334, 40, 52, 14},
    {kUpdate, 403, 22, 50, 30, "Update"},

    {K::kGroupBox, 7, 65, 229, 84, "WWAN"},
    {K::kLabelRight, 10, 86, 63, 8, "WWAN1(CN19) :"},
    {kWwan1Status, 76, 83, 40, 14},
    {kWwan1Choice, 121, 83, 48, 50},
    {K::kLabelRight, 10, 105, 63, 8, "WWAN1 Wakeup :"},
    {kWwan1WakeupStatus, 76, 102, 40, 14},
    {kWwan1WakeupChoice, 121, 102, 48, 50},
    {K::kLabelRight, 10, 124, 63, 8, "WWAN2(CN20) :"},
    {kWwan2Status, 76, 121, 40, 14},
    {kWwan2Choice, 121, 122, 48, 50},
    {kSetWwan, 176, 90, 50, 36, "Set"},

    {K::kGroupBox, 7, 155, 229, 73, "WiFi"},
    {K::kLabelRight, 10, 180, 63, 8, "WiFi 1 :"},
    {kWifi1Status, 76, 177, 40, 14},
    {kWifi1Choice, 121, 177, 48, 50},
    {K::kLabelRight, 10, 199, 63, 8, "WiFi 2 :"},
    {kWifi2Status, 76, 196, 40, 14},
    {kWifi2Choice, 121, 197, 48, 50},
    {kSetWifi, 176, 177, 50, 32, "Set"},

    {K::kGroupBox, 242, 65, 217, 52, "Bluetooth"},
    {K::kLabelRight, 246, 81, 38, 8, "BT1 :"},
    {kBt1Status, 287, 78, 40, 14},
    {kBt1Choice, 332, 78, 48, 50},
    {K::kLabelRight, 246, 100, 38, 8, "BT2 :"},
    {kBt2Status, 287, 97, 40, 14},
    {kBt2Choice, 332, 97, 48, 50},
    {kSetBt, 385, 78, 68, 31, "Set"},

    {K::kGroupBox, 242, 122, 217, 41, "GPS"},
    {K::kLabelRight, 246, 140, 38, 8, "GPS :"},
    {kGpsStatus, 287, 137, 40, 14},
    {kGpsChoice, 332, 137, 48, 50},
    {kSetGps, 385, 132, 68, 25, "Set"},

    {K::kGroupBox, 242, 169, 217, 59, "WDT"},
    {K::kLabelRight, 246, 186, 38, 8, "WDT :"},
    {kWatchdogStatus, 287, 183, 40, 14},
    {kWatchdogChoice, 332, 183, 48, 50},
    {kSetWatchdog, 385, 179, 68, 18, "Set WDT"},
    {K::kLabelRight, 246, 208, 38, 8, "Time out :"},
    {kWatchdogTimeout, 287, 205, 40, 14},
    {kTimeoutChoice, 332, 205, 48, 150},
    {kSetWatchdogTimeout, 385, 204, 68, 18, "Set WDT timeout"},
};

}  // namespace

// The header's extern declaration must be seen before this line: a const at namespace scope is
// otherwise local to its file, and other files could not link to it.
const DialogTemplate kConfigTab1Template{129, nullptr, kPageWidth, kPageHeight, kControls};

}  // namespace kmr4150
