#include "AboutDialogTemplate.h"

namespace kmr4150 {
namespace {

using K = ControlKind;

constexpr DialogControl kControls[] = {
    {K::kIcon, 14, 14, 21, 20},
    {K::kLabel, 42, 14, 114, 8, "KMR4150_Utility, Version 1.0"},
    {K::kLabel, 42, 26, 114, 8, "Setup utility for KMR4150 vehicle computers"},
    {about_dialog::kLibraryLine, 42, 42, 114, 8},
    {about_dialog::kBiosLine, 42, 54, 114, 8},
    {about_dialog::kMcuLine, 42, 66, 114, 8},
    {K::kLabel, 42, 82, 114, 8, "Free software under the MIT License"},
    {about_dialog::kAboutQt, 57, 98, 50, 14, "About Qt"},
    {about_dialog::kOk, 113, 98, 50, 14, "OK"},
};

}  // namespace

const DialogTemplate kAboutDialogTemplate{100, "About KMR4150_Utility", 170, 119, kControls};

}  // namespace kmr4150
