#include "DialogTemplates.h"

namespace kmr4150 {
namespace {

// IDOK: the button that closes the box.
constexpr int kOk = 1;

constexpr DialogControl kControls[] = {
    {kUnnamedControl, ControlKind::Icon, 14, 14, 21, 20, nullptr},
    {kUnnamedControl, ControlKind::Label, 42, 14, 114, 8, "KMR4150_Utility, Version 1.0"},
    {kUnnamedControl, ControlKind::Label, 42, 26, 114, 8,
     "Setup utility for KMR4150 vehicle computers"},
    {kOk, ControlKind::DefPushButton, 113, 41, 50, 14, "OK"},
};

}  // namespace

const DialogTemplate kAboutDialogTemplate{100, "About KMR4150_Utility", 170, 62, kControls};

}  // namespace kmr4150
