#pragma once

#include "../DialogTemplate.h"

namespace kmr4150 {

// Controls of the About box, shared by its template and its code.
namespace about_dialog {
// IDOK: the button that closes the box.
inline constexpr DefButtonId kOk{1};
}  // namespace about_dialog

extern const DialogTemplate kAboutDialogTemplate;  // 100

}  // namespace kmr4150
