/*
 * Lays out a page as constant data: a row to read or write one chosen register, a table of
 * registers below it, and three axis fields at the right.
 */
#include "ConfigTab4Template.h"

#include "PageTemplates.h"

namespace kmr4150 {
namespace {

using K = ControlKind;
using namespace config_tab4;

// The axis labels stand above their fields, not beside them, so each says kControlBelow: "DATAX :"
// ends at 94 + 8 = 102 and its field starts at 107.
constexpr DialogControl kControls[] = {
    {K::kLabel, 7, 13, 70, 8, "G-Sensor Reg Index :"},
    {kRegisterChoice, 82, 11, 101, 150},
    {kReadRegister, 193, 7, 77, 20, "Read G-Sensor Data"},
    {kRegisterValue, 275, 10, 20, 14, AccessibleName{"G-Sensor Data"}},
    {kWriteRegister, 300, 7, 75, 20, "Write G-Sensor Data"},
    {kValueToWrite, 379, 10, 20, 14, AccessibleName{"G-Sensor Data"}},
    {K::kLabel, 403, 13, 50, 8, "Ex : 0xFF or FF"},
    {kRegisterTable, 7, 33, 393, 194, AccessibleName{"G-Sensor Registers"}},
    {kRefresh, 405, 33, 54, 28, "Refresh"},
    {K::kLabel, 405, 94, 28, 8, "DATAX :", LabelFor::kControlBelow},
    {kAxisX, 405, 107, 48, 14},
    {K::kLabel, 405, 127, 28, 8, "DATAY :", LabelFor::kControlBelow},
    {kAxisY, 405, 139, 48, 14},
    {K::kLabel, 405, 158, 28, 8, "DATAZ :", LabelFor::kControlBelow},
    {kAxisZ, 405, 170, 48, 14},
};

}  // namespace

const DialogTemplate kConfigTab4Template{132, nullptr, kPageWidth, kPageHeight, kControls};

}  // namespace kmr4150
