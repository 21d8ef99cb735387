/*
 * Lays out the main dialog: tabs above, status line and buttons below.
 */
#include "MainDialogTemplate.h"

namespace kmr4150 {
namespace {

using namespace main_dialog;

// Tabs and Save both end at x 473, 7 units inside the 480 width.
constexpr DialogControl kControls[] = {
    {kTabs, 7, 7, 466, 263},
    {kStatusLine, 7, 284, 332, 14, AccessibleName{"Status"}},
    {kSave, 411, 274, 62, 24, "Save"},
    {kLoadDefault, 345, 274, 62, 24, "Load Default"},
};

}  // namespace

const DialogTemplate kMainDialogTemplate{102, "KMR4150_Utility", 480, 305, kControls};

}  // namespace kmr4150
