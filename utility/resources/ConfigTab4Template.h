#pragma once

#include "../DialogTemplate.h"

namespace kmr4150 {

// Controls of the "G-Sensor" page, shared by its template and its code.
namespace config_tab4 {
inline constexpr FieldId kRegisterValue{1001};
inline constexpr ButtonId kReadRegister{1002};
inline constexpr EditId kValueToWrite{1003};
inline constexpr FieldId kAxisX{1004};
inline constexpr FieldId kAxisY{1005};
inline constexpr FieldId kAxisZ{1006};
inline constexpr ComboId kRegisterChoice{1007};
inline constexpr ButtonId kWriteRegister{1008};
inline constexpr ButtonId kRefresh{1014};
inline constexpr ListViewId kRegisterTable{1032};
}  // namespace config_tab4

extern const DialogTemplate kConfigTab4Template;  // 132

}  // namespace kmr4150
