#pragma once

#include "../DialogTemplate.h"

namespace kmr4150 {

// Controls of the "Battery" page, shared by its template and its code.
namespace config_tab6 {
inline constexpr FieldId kBatteryStatus{1001};
inline constexpr ButtonId kUpdate{1002};
inline constexpr FieldId kBatteryVoltage{1003};
inline constexpr FieldId kBatteryTemperature{1004};
inline constexpr FieldId kAlarmText{1006};
inline constexpr ButtonId kClear{1008};
}  // namespace config_tab6

extern const DialogTemplate kConfigTab6Template;  // 134

}  // namespace kmr4150
