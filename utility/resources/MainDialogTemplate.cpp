#include "DialogTemplates.h"

namespace kmr4150 {
namespace {

constexpr DialogControl kControls[] = {
    {1000, ControlKind::TabControl, 7, 7, 466, 263, nullptr},
    {1001, ControlKind::ReadOnlyEdit, 7, 284, 332, 14, nullptr},
    {1002, ControlKind::PushButton, 411, 274, 62, 24, "Save"},
    {1008, ControlKind::PushButton, 345, 274, 62, 24, "Load Default"},
};

}  // namespace

const DialogTemplate kMainDialogTemplate{102, "KMR4150_Utility", 480, 305, kControls};

}  // namespace kmr4150
