#pragma once

#include "../DialogTemplate.h"

namespace kmr4150 {

// Controls of the About box, shared by its template and its code.
namespace about_dialog {
// IDOK: the button that closes the box.
inline constexpr DefButtonId kOk{1};
inline constexpr ButtonId kAboutQt{1000};
// The lines that say what the device library and the board report, filled as the box opens.
inline constexpr ControlId<ControlKind::kLabel> kLibraryLine{1001};
inline constexpr ControlId<ControlKind::kLabel> kBiosLine{1002};
inline constexpr ControlId<ControlKind::kLabel> kMcuLine{1003};
}  // namespace about_dialog

extern const DialogTemplate kAboutDialogTemplate;  // 100

}  // namespace kmr4150
