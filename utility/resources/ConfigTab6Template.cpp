/*
 * Lays out three labelled battery readings as constant data, with an Update button for them and a
 * Clear button beside the top row.
 */
#include "ConfigTab6Template.h"

#include "PageTemplates.h"

namespace kmr4150 {
namespace {

using K = ControlKind;
using namespace config_tab6;

// Clear starts right of the place that status and alarm text share (238 + 92 = 330, against 336),
// so it covers neither.
constexpr DialogControl kControls[] = {
    {K::kLabelRight, 156, 54, 77, 8, "Backup Battery Status :"},
    {kBatteryStatus, 238, 51, 92, 14},
    {K::kLabelRight, 153, 89, 80, 8, "Backup Battery Voltage :"},
    {kBatteryVoltage, 238, 86, 92, 14},
    {K::kLabelRight, 135, 124, 98, 8, "Backup Battery Temperature :"},
    {kBatteryTemperature, 238, 121, 92, 14},
    {kUpdate, 207, 151, 50, 32, "Update"},
    {kClear, 336, 51, 50, 14, "Clear"},
    // In the status field's place: the two are never shown together.
    {kAlarmText, 238, 51, 92, 14},
};

}  // namespace

const DialogTemplate kConfigTab6Template{134, nullptr, kPageWidth, kPageHeight, kControls};

}  // namespace kmr4150
