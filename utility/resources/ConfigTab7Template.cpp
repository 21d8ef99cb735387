/*
 * Lays out eight labelled readings as constant data. The page has no button and nothing to enter,
 * so its fields change only when its code fills them.
 */
#include "ConfigTab7Template.h"

#include "PageTemplates.h"

namespace kmr4150 {
namespace {

using K = ControlKind;
using namespace config_tab7;

// The last two labels are longer, so their fields start further right but keep the common right
// edge: 262 + 36 = 236 + 62 = 298.
constexpr DialogControl kControls[] = {
    {K::kLabel, 168, 47, 56, 8, "PSE FW Version :"},
    {kPseFirmwareVersion, 236, 44, 62, 14},
    {K::kLabel, 168, 65, 61, 8, "PSE Temperature :"},
    {kPseTemperature, 236, 63, 62, 14},
    {K::kLabel, 168, 83, 65, 8, "Total Consumption :"},
    {kTotalConsumption, 236, 80, 62, 14},
    {K::kLabel, 168, 102, 50, 8, "Power Budget :"},
    {kPowerBudget, 236, 99, 62, 14},
    {K::kLabel, 168, 121, 48, 8, "Port 1 Status :"},
    {kPort1Status, 236, 118, 62, 14},
    {K::kLabel, 168, 140, 48, 8, "Port 2 Status :"},
    {kPort2Status, 236, 137, 62, 14},
    {K::kLabel, 168, 159, 90, 8, "Port 1 Power Consumption :"},
    {kPort1PowerConsumption, 262, 156, 36, 14},
    {K::kLabel, 168, 178, 90, 8, "Port 2 Power Consumption :"},
    {kPort2PowerConsumption, 262, 175, 36, 14},
};

}  // namespace

const DialogTemplate kConfigTab7Template{135, nullptr, kPageWidth, kPageHeight, kControls};

}  // namespace kmr4150
