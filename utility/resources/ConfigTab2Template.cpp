/*
 * Lays out a page of seven frames in two columns as constant data. Outputs and switches have a
 * field beside a choice and a Set button, while the "GPI" frame has fields alone, with a Get
 * button, since there is nothing to choose for an input. Both columns end at the same height: 179
 * + 49 on the left and 192 + 36 on the right make 228.
 */
#include "ConfigTab2Template.h"

#include "PageTemplates.h"

namespace kmr4150 {
namespace {

using K = ControlKind;
using namespace config_tab2;

// The GPO and GPI rows follow each other at steps of 19 (23, 42, 61, 80), and the button is
// centred on them: 42 + 16 = 58, halfway between 23 and 94. A fifth row would start at 99 and end
// at 113, past the lower edge of its frame at 7 + 99 = 106, so the frames below would have to move
// too.
constexpr DialogControl kControls[] = {
    {K::kGroupBox, 7, 7, 232, 99, "GPO"},
    {K::kLabelRight, 10, 26, 55, 8, "GPO1 :"},
    {kGpo1Status, 68, 23, 40, 14},
    {kGpo1Choice, 113, 23, 48, 50},
    {K::kLabelRight, 10, 45, 55, 8, "GPO2 :"},
    {kGpo2Status, 68, 42, 40, 14},
    {kGpo2Choice, 113, 42, 48, 50},
    {K::kLabelRight, 10, 64, 55, 8, "GPO3 :"},
    {kGpo3Status, 68, 61, 40, 14},
    {kGpo3Choice, 113, 61, 48, 50},
    {K::kLabelRight, 10, 83, 55, 8, "GPO4 :"},
    {kGpo4Status, 68, 80, 40, 14},
    {kGpo4Choice, 113, 80, 48, 50},
    {kSetGpo, 167, 42, 50, 32, "Set"},

    {K::kGroupBox, 244, 7, 215, 99, "GPI"},
    {K::kLabelRight, 250, 26, 68, 8, "GPI1 :"},
    {kGpi1Status, 321, 23, 40, 14},
    {K::kLabelRight, 250, 45, 68, 8, "GPI2 :"},
    {kGpi2Status, 321, 42, 40, 14},
    {K::kLabelRight, 250, 64, 68, 8, "GPI3 :"},
    {kGpi3Status, 321, 61, 40, 14},
    {K::kLabelRight, 250, 83, 68, 8, "GPI4 :"},
    {kGpi4Status, 321, 80, 40, 14},
    {kGetGpi, 367, 42, 50, 32, "Get"},

    {K::kGroupBox, 7, 110, 232, 63, "SIM Card"},
    {K::kLabelRight, 10, 130, 64, 8, "WWAN1(CN19) :"},
    {kSim1Status, 77, 127, 20, 14},
    {kSim1Choice, 103, 127, 54, 50},
    {K::kLabelRight, 10, 149, 64, 8, "WWAN2(CN20) :"},
    {kSim2Status, 77, 146, 20, 14},
    {kSim2Choice, 103, 146, 54, 50},
    {kSelectSimCard, 162, 127, 67, 32, "Select SIM Card"},

    {K::kGroupBox, 7, 179, 232, 49, "Program LED"},
    {K::kLabelRight, 10, 201, 50, 8, "Program LED :"},
    {kProgramLedStatus, 63, 198, 40, 14},
    {kProgramLedChoice, 108, 198, 48, 50},
    {kSetProgramLed, 162, 194, 50, 23, "Set"},

    {K::kGroupBox, 244, 110, 215, 36, "Wake On Lan"},
    {K::kLabelRight, 247, 126, 55, 8, "Wake On Lan :"},
    {kWakeOnLanStatus, 305, 123, 40, 14},
    {kWakeOnLanChoice, 350, 123, 48, 50},
    {kSetWakeOnLan, 403, 120, 50, 18, "Set"},

    {K::kGroupBox, 244, 151, 215, 37, "External 12V"},
    {K::kLabelRight, 247, 167, 55, 8, "External 12V :"},
    {kExternal12VStatus, 305, 164, 40, 14},
    {kExternal12VChoice, 350, 164, 48, 50},
    {kSetExternal12V, 403, 162, 50, 18, "Set"},

    {K::kGroupBox, 244, 192, 215, 36, "External 5V"},
    {K::kLabelRight, 247, 208, 55, 8, "External 5V :"},
    {kExternal5VStatus, 305, 205, 40, 14},
    {kExternal5VChoice, 350, 205, 48, 50},
    {kSetExternal5V, 403, 203, 50, 18, "Set"},
};

}  // namespace

// The nullptr stands where the About box gives its caption.
const DialogTemplate kConfigTab2Template{130, nullptr, kPageWidth, kPageHeight, kControls};

}  // namespace kmr4150
