#include "DialogTemplates.h"

namespace kmr4150 {
namespace {

using K = ControlKind;
constexpr int kStatic = kUnnamedControl;

constexpr DialogControl kControls[] = {
    {kStatic, K::GroupBox, 7, 7, 452, 55, "System Info"},
    {kStatic, K::LabelRight, 10, 23, 55, 8, "BIOS Version :"},
    {1001, K::ReadOnlyEdit, 68, 20, 52, 14, nullptr},
    {kStatic, K::LabelRight, 127, 23, 65, 8, "MCU Version :"},
    {1003, K::ReadOnlyEdit, 195, 20, 52, 14, nullptr},
    {kStatic, K::LabelRight, 256, 23, 75, 8, "Hardware Version :"},
    {1004, K::ReadOnlyEdit, 334, 20, 52, 14, nullptr},
    {kStatic, K::LabelRight, 10, 43, 55, 8, "Ignition :"},
    {1005, K::ReadOnlyEdit, 68, 40, 52, 14, nullptr},
    {kStatic, K::LabelRight, 127, 43, 65, 8, "Input Voltage :"},
    {1006, K::ReadOnlyEdit, 195, 40, 52, 14, nullptr},
    {kStatic, K::LabelRight, 256, 43, 75, 8, "Frequency-In :"},
    {1033, K::ReadOnlyEdit, 334, 40, 52, 14, nullptr},
    {1034, K::PushButton, 403, 22, 50, 30, "Update"},

    {kStatic, K::GroupBox, 7, 65, 229, 84, "WWAN"},
    {kStatic, K::LabelRight, 10, 86, 63, 8, "WWAN1(CN19) :"},
    {1012, K::ReadOnlyEdit, 76, 83, 40, 14, nullptr},
    {1007, K::ComboBox, 121, 83, 48, 50, nullptr},
    {kStatic, K::LabelRight, 10, 105, 63, 8, "WWAN1 Wakeup :"},
    {1015, K::ReadOnlyEdit, 76, 102, 40, 14, nullptr},
    {1009, K::ComboBox, 121, 102, 48, 50, nullptr},
    {kStatic, K::LabelRight, 10, 124, 63, 8, "WWAN2(CN20) :"},
    {1018, K::ReadOnlyEdit, 76, 121, 40, 14, nullptr},
    {1010, K::ComboBox, 121, 122, 48, 50, nullptr},
    {1002, K::PushButton, 176, 90, 50, 36, "Set"},

    {kStatic, K::GroupBox, 7, 155, 229, 73, "WiFi"},
    {kStatic, K::LabelRight, 10, 180, 63, 8, "WiFi 1 :"},
    {1020, K::ReadOnlyEdit, 76, 177, 40, 14, nullptr},
    {1011, K::ComboBox, 121, 177, 48, 50, nullptr},
    {kStatic, K::LabelRight, 10, 199, 63, 8, "WiFi 2 :"},
    {1022, K::ReadOnlyEdit, 76, 196, 40, 14, nullptr},
    {1013, K::ComboBox, 121, 197, 48, 50, nullptr},
    {1008, K::PushButton, 176, 177, 50, 32, "Set"},

    {kStatic, K::GroupBox, 242, 65, 217, 52, "Bluetooth"},
    {kStatic, K::LabelRight, 246, 81, 38, 8, "BT1 :"},
    {1025, K::ReadOnlyEdit, 287, 78, 40, 14, nullptr},
    {1016, K::ComboBox, 332, 78, 48, 50, nullptr},
    {kStatic, K::LabelRight, 246, 100, 38, 8, "BT2 :"},
    {1026, K::ReadOnlyEdit, 287, 97, 40, 14, nullptr},
    {1019, K::ComboBox, 332, 97, 48, 50, nullptr},
    {1014, K::PushButton, 385, 78, 68, 31, "Set"},

    {kStatic, K::GroupBox, 242, 122, 217, 41, "GPS"},
    {kStatic, K::LabelRight, 246, 140, 38, 8, "GPS :"},
    {1027, K::ReadOnlyEdit, 287, 137, 40, 14, nullptr},
    {1021, K::ComboBox, 332, 137, 48, 50, nullptr},
    {1017, K::PushButton, 385, 132, 68, 25, "Set"},

    {kStatic, K::GroupBox, 242, 169, 217, 59, "WDT"},
    {kStatic, K::LabelRight, 246, 186, 38, 8, "WDT :"},
    {1028, K::ReadOnlyEdit, 287, 183, 40, 14, nullptr},
    {1023, K::ComboBox, 332, 183, 48, 50, nullptr},
    {1024, K::PushButton, 385, 179, 68, 18, "Set WDT"},
    {kStatic, K::LabelRight, 246, 208, 38, 8, "Time out :"},
    {1029, K::ReadOnlyEdit, 287, 205, 40, 14, nullptr},
    {1030, K::ComboBox, 332, 205, 48, 150, nullptr},
    {1031, K::PushButton, 385, 204, 68, 18, "Set WDT timeout"},
};

}  // namespace

const DialogTemplate kConfigTab1Template{129, nullptr, kPageWidth, kPageHeight, kControls};

}  // namespace kmr4150
