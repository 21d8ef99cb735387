#pragma once

#include "../DialogTemplate.h"

namespace kmr4150 {

// Controls of the "PoE" page, shared by its template and its code.
namespace config_tab7 {
inline constexpr FieldId kPseFirmwareVersion{1001};
inline constexpr FieldId kPseTemperature{1003};
inline constexpr FieldId kTotalConsumption{1004};
inline constexpr FieldId kPowerBudget{1005};
inline constexpr FieldId kPort1Status{1006};
inline constexpr FieldId kPort2Status{1012};
inline constexpr FieldId kPort1PowerConsumption{1015};
inline constexpr FieldId kPort2PowerConsumption{1018};
}  // namespace config_tab7

extern const DialogTemplate kConfigTab7Template;  // 135

}  // namespace kmr4150
