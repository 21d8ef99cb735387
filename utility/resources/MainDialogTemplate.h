#pragma once

#include "../DialogTemplate.h"

namespace kmr4150 {

// Controls of the main dialog, shared by its template and its code.
namespace main_dialog {
inline constexpr TabControlId kTabs{1000};
inline constexpr FieldId kStatusLine{1001};
inline constexpr ButtonId kSave{1002};
inline constexpr ButtonId kLoadDefault{1008};
}  // namespace main_dialog

extern const DialogTemplate kMainDialogTemplate;  // 102

}  // namespace kmr4150
