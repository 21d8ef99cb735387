/*
 * Lays out a dense form as constant data: connection, machine name and phone number on the left,
 * tracker settings on the right, SMS settings across the page below them and a progress bar at the
 * foot. A row mostly pairs the field of a setting with the control for its new value. Unlike the
 * frames of other pages, no group has a button of its own: a single Set and a single Get serve the
 * whole form. The phone number row has a slot choice before its field and entry, with an
 * accessible name because the label speaks of the number.
 */
#include "ConfigTab5Template.h"

#include "PageTemplates.h"

namespace kmr4150 {
namespace {

using K = ControlKind;
using namespace config_tab5;

// Each label runs from its place to just before the first control of its row.
constexpr DialogControl kControls[] = {
    {K::kLabel, 7, 9, 46, 8, "WWAN APN :"},
    {kApn, 55, 7, 84, 14},
    {kApnEntry, 143, 7, 84, 14},
    {K::kLabel, 7, 27, 50, 8, "WWAN DNS1 :"},
    {kDns1, 59, 25, 64, 14},
    {kDns1Entry, 127, 25, 100, 15},
    {K::kLabel, 7, 46, 50, 8, "WWAN DNS2 :"},
    {kDns2, 59, 44, 64, 14},
    {kDns2Entry, 127, 44, 100, 15},
    {K::kLabel, 7, 65, 50, 8, "Server IP :"},
    {kServerIp, 59, 63, 64, 14},
    {kServerIpEntry, 127, 63, 100, 15},
    {K::kLabel, 7, 84, 50, 8, "Server Port :"},
    {kServerPort, 59, 82, 42, 14},
    {kServerPortEntry, 105, 82, 42, 14},
    {K::kLabel, 7, 102, 54, 8, "Machine Name :"},
    {kMachineName, 63, 100, 80, 14},
    {kMachineNameEntry, 147, 100, 80, 14},
    {K::kLabel, 7, 121, 54, 8, "Phone Number :"},
    {kPhoneSlotChoice, 63, 119, 28, 100, AccessibleName{"Phone Number Slot"}},
    {kPhoneNumber, 95, 119, 64, 14},
    {kPhoneNumberEntry, 163, 119, 64, 14},

    {K::kLabel, 245, 9, 30, 8, "Tracker :"},
    {kTrackerStatus, 277, 7, 31, 14},
    {kTrackerChoice, 313, 7, 43, 50},
    {K::kLabel, 245, 27, 50, 8, "Tracker Mode :"},
    {kTrackerMode, 297, 25, 71, 14},
    {kTrackerModeChoice, 372, 25, 83, 50},
    {K::kLabel, 245, 46, 55, 8, "Activation Time :"},
    {kActivationTime, 302, 44, 37, 14},
    {kActivationTimeChoice, 343, 44, 40, 100},
    {K::kLabel, 245, 65, 44, 8, "Send Period :"},
    {kSendPeriod, 291, 63, 37, 14},
    {kSendPeriodChoice, 333, 63, 44, 100},
    {K::kLabel, 245, 84, 65, 8, "Acceleration Force :"},
    {kAccelerationForce, 312, 82, 24, 14},
    {kAccelerationForceChoice, 342, 82, 36, 50},
    {K::kLabel, 245, 102, 35, 8, "Tilt Angle :"},
    {kTiltAngle, 282, 100, 26, 14},
    {kTiltAngleChoice, 314, 100, 35, 50},
    {K::kLabel, 245, 121, 20, 8, "IMEI :"},
    {kImei, 267, 119, 94, 14},

    {K::kLabel, 7, 147, 21, 8, "SMS :"},
    {kSmsStatus, 30, 145, 31, 14},
    {kSmsChoice, 65, 145, 42, 50},
    {K::kLabel, 113, 147, 62, 8, "SMS Coding Type :"},
    {kSmsCodingType, 177, 145, 47, 14},
    {kSmsCodingTypeChoice, 229, 145, 45, 50},
    {K::kLabel, 7, 165, 48, 8, "SMS Content :"},
    {kSmsContent, 57, 163, 198, 53},
    {kSmsContentEntry, 259, 163, 198, 53},

    {kProgress, 7, 219, 451, 8, AccessibleName{"Progress"}},
    {kSetAll, 400, 99, 58, 27, "Set"},
    {kGetAll, 400, 131, 58, 27, "Get"},
};

}  // namespace

// The page is full downwards: the SMS texts end at 163 + 53 = 216 and the progress bar starts at
// 219, so a further row needs room taken from them.
const DialogTemplate kConfigTab5Template{133, nullptr, kPageWidth, kPageHeight, kControls};

}  // namespace kmr4150
