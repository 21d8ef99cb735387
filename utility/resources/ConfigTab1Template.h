/*
 * Gives each control that the page's code has to reach a number and, through the type of the
 * constant, its kind. A layout entry with such an id names no ControlKind, so the type here is
 * what tells a field from a choice or a button. Numbers are unique within this page only: 1001 is
 * another control on another page, and the namespace keeps equal names apart.
 */
#pragma once

#include "../DialogTemplate.h"

namespace kmr4150 {

// Controls of the "Config 1" page, shared by its template and its code.
namespace config_tab1 {
inline constexpr FieldId kBiosVersion{1001};
inline constexpr ButtonId kSetWwan{1002};
inline constexpr FieldId kMcuVersion{1003};
inline constexpr FieldId kHwVersion{1004};
// Shown only: no choice goes with it, nor with the voltage and the frequency.
inline constexpr FieldId kIgnition{1005};
inline constexpr FieldId kSupplyVoltage{1006};
inline constexpr ComboId kWwan1Choice{1007};
inline constexpr ButtonId kSetWifi{1008};
inline constexpr ComboId kWwan1WakeupChoice{1009};
inline constexpr ComboId kWwan2Choice{1010};
inline constexpr ComboId kWifi1Choice{1011};
inline constexpr FieldId kWwan1Status{1012};
inline constexpr ComboId kWifi2Choice{1013};
inline constexpr ButtonId kSetBt{1014};
inline constexpr FieldId kWwan1WakeupStatus{1015};
inline constexpr ComboId kBt1Choice{1016};
inline constexpr ButtonId kSetGps{1017};
inline constexpr FieldId kWwan2Status{1018};
inline constexpr ComboId kBt2Choice{1019};
inline constexpr FieldId kWifi1Status{1020};
inline constexpr ComboId kGpsChoice{1021};
inline constexpr FieldId kWifi2Status{1022};
inline constexpr ComboId kWatchdogChoice{1023};
inline constexpr ButtonId kSetWatchdog{1024};
inline constexpr FieldId kBt1Status{1025};
inline constexpr FieldId kBt2Status{1026};
inline constexpr FieldId kGpsStatus{1027};
inline constexpr FieldId kWatchdogStatus{1028};
inline constexpr FieldId kWatchdogTimeout{1029};
inline constexpr ComboId kTimeoutChoice{1030};
inline constexpr ButtonId kSetWatchdogTimeout{1031};
// 1032 is not used on this page.
inline constexpr FieldId kInputFrequency{1033};
inline constexpr ButtonId kUpdate{1034};
}  // namespace config_tab1

extern const DialogTemplate kConfigTab1Template;  // 129

}  // namespace kmr4150
