/*
 * Numbers the controls of a page for its layout and its code, with the kind of each in its type.
 * Single-line text, addresses and longer text have different entry types, so a constant must keep
 * the type that its layout entry and its users expect. The numbers have gaps, such as 1014, 1017
 * and 1024, and the highest is 1044.
 */
#pragma once

#include "../DialogTemplate.h"

namespace kmr4150 {

// Controls of the "Tracker" page, shared by its template and its code. Most settings have a
// field showing what the device reported and, as "Entry", the control holding what to send.
namespace config_tab5 {
inline constexpr FieldId kApn{1001};
inline constexpr ButtonId kSetAll{1002};
inline constexpr EditId kApnEntry{1003};
inline constexpr FieldId kDns1{1004};
inline constexpr FieldId kDns2{1005};
inline constexpr FieldId kServerIp{1006};
// Has no field of its own; it stands in the row of the one phone number field and its entry.
inline constexpr ComboId kPhoneSlotChoice{1007};
inline constexpr ButtonId kGetAll{1008};
inline constexpr ComboId kTrackerChoice{1009};
inline constexpr ComboId kTrackerModeChoice{1010};
inline constexpr ComboId kActivationTimeChoice{1011};
inline constexpr FieldId kServerPort{1012};
inline constexpr ComboId kSendPeriodChoice{1013};
inline constexpr EditId kServerPortEntry{1015};
inline constexpr ComboId kAccelerationForceChoice{1016};
inline constexpr FieldId kMachineName{1018};
inline constexpr ComboId kTiltAngleChoice{1019};
inline constexpr EditId kMachineNameEntry{1020};
inline constexpr ComboId kSmsChoice{1021};
inline constexpr FieldId kPhoneNumber{1022};
inline constexpr ComboId kSmsCodingTypeChoice{1023};
inline constexpr EditId kPhoneNumberEntry{1025};
inline constexpr FieldId kTrackerStatus{1026};
inline constexpr FieldId kTrackerMode{1027};
inline constexpr FieldId kActivationTime{1028};
inline constexpr FieldId kSendPeriod{1029};
inline constexpr FieldId kAccelerationForce{1033};
// Addresses are entered in a control of their own kind, though the reported ones appear in plain
// fields.
inline constexpr IpAddressId kDns1Entry{1035};
inline constexpr IpAddressId kDns2Entry{1036};
inline constexpr IpAddressId kServerIpEntry{1037};
inline constexpr FieldId kTiltAngle{1038};
// Shown only: nothing on the page enters or chooses it.
inline constexpr FieldId kImei{1039};
inline constexpr FieldId kSmsStatus{1040};
inline constexpr FieldId kSmsCodingType{1041};
inline constexpr MultiLineFieldId kSmsContent{1042};
inline constexpr MultiLineEditId kSmsContentEntry{1043};
inline constexpr ProgressBarId kProgress{1044};
}  // namespace config_tab5

extern const DialogTemplate kConfigTab5Template;  // 133

}  // namespace kmr4150
