/*
 * Numbers the controls of a page for its layout and its code, with the kind of each in the type of
 * its constant. The numbers start at 1001 as on the other pages, so one means nothing without its
 * page: 1002 is the SIM card button here.
 */
#pragma once

#include "../DialogTemplate.h"

namespace kmr4150 {

// Controls of the "Config 2" page, shared by its template and its code.
namespace config_tab2 {
inline constexpr FieldId kSim1Status{1001};
inline constexpr ButtonId kSelectSimCard{1002};
inline constexpr FieldId kSim2Status{1003};
// The four outputs are not numbered in a row, so a loop over them must list the ids and not add to
// the first: 1004 + 3 is 1007, a SIM card choice.
inline constexpr FieldId kGpo1Status{1004};
inline constexpr FieldId kGpo2Status{1005};
inline constexpr FieldId kGpo3Status{1006};
inline constexpr ComboId kSim1Choice{1007};
inline constexpr ButtonId kSetGpo{1008};
inline constexpr ComboId kSim2Choice{1009};
inline constexpr ComboId kGpo1Choice{1010};
inline constexpr ComboId kGpo2Choice{1011};
inline constexpr FieldId kGpo4Status{1012};
inline constexpr ComboId kGpo3Choice{1013};
inline constexpr ButtonId kGetGpi{1014};
// The inputs are not in a row either: 1015 + 1 is the choice of GPO4.
inline constexpr FieldId kGpi1Status{1015};
inline constexpr ComboId kGpo4Choice{1016};
inline constexpr ButtonId kSetProgramLed{1017};
inline constexpr FieldId kGpi2Status{1018};
inline constexpr ComboId kProgramLedChoice{1019};
inline constexpr FieldId kGpi3Status{1020};
inline constexpr ComboId kWakeOnLanChoice{1021};
inline constexpr FieldId kGpi4Status{1022};
inline constexpr ComboId kExternal12VChoice{1023};
inline constexpr ButtonId kSetWakeOnLan{1024};
inline constexpr FieldId kProgramLedStatus{1025};
inline constexpr FieldId kWakeOnLanStatus{1026};
inline constexpr FieldId kExternal12VStatus{1027};
inline constexpr FieldId kExternal5VStatus{1028};
inline constexpr ComboId kExternal5VChoice{1030};
inline constexpr ButtonId kSetExternal12V{1031};
inline constexpr ButtonId kSetExternal5V{1034};
}  // namespace config_tab2

extern const DialogTemplate kConfigTab2Template;  // 130

}  // namespace kmr4150
