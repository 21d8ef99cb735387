/*
 * Numbers the controls of a page for its layout and its code. The ids run from 1001 to 1024
 * without a gap, but not in the order of the layout, so a position cannot be worked out from a
 * number.
 */
#pragma once

#include "../DialogTemplate.h"

namespace kmr4150 {

// Controls of the "Config 3" page, shared by its template and its code.
namespace config_tab3 {
// The one centred field of this page; the type alone asks for it, as the layout entry says nothing
// of it.
inline constexpr CenteredFieldId kVoltageLevelStatus{1001};
inline constexpr ButtonId kSetVoltageLevel{1002};
inline constexpr FieldId kPowerTypeStatus{1003};
inline constexpr FieldId kDelayOffStatus{1004};
inline constexpr FieldId kDelayOnStatus{1005};
inline constexpr FieldId kPowerOffTimeStatus{1006};
inline constexpr ComboId kVoltageLevelChoice{1007};
inline constexpr ButtonId kGetPowerType{1008};
inline constexpr ComboId kDelayOffChoice{1009};
inline constexpr ComboId kDelayOnChoice{1010};
inline constexpr ComboId kPowerOffTimeChoice{1011};
inline constexpr FieldId kPowerOnTimeStatus{1012};
inline constexpr ComboId kPowerOnTimeChoice{1013};
inline constexpr ButtonId kSetDelayTime{1014};
inline constexpr FieldId kAlarmStatus{1015};
inline constexpr ComboId kAlarmChoice{1016};
inline constexpr ButtonId kSetAlarm{1017};
// Hour, minute and second take their ids in pairs, each choice one above its field.
inline constexpr FieldId kAlarmHourStatus{1018};
inline constexpr ComboId kAlarmHourChoice{1019};
inline constexpr FieldId kAlarmMinuteStatus{1020};
inline constexpr ComboId kAlarmMinuteChoice{1021};
inline constexpr FieldId kAlarmSecondStatus{1022};
inline constexpr ComboId kAlarmSecondChoice{1023};
inline constexpr ButtonId kSetAlarmTimer{1024};
}  // namespace config_tab3

extern const DialogTemplate kConfigTab3Template;  // 131

}  // namespace kmr4150
