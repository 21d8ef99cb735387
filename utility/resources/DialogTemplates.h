#pragma once

#include "../DialogTemplate.h"

// The program's dialog resources, by template id.
namespace kmr4150 {

extern const DialogTemplate kAboutDialogTemplate;  // 100
extern const DialogTemplate kMainDialogTemplate;   // 102
extern const DialogTemplate kConfigTab1Template;   // 129

// Size of every page, in dialog units.
inline constexpr int kPageWidth = 466;
inline constexpr int kPageHeight = 235;

// A page frame without controls, for the pages still to be built (templates 130 to 136).
const DialogTemplate& EmptyPageTemplate(int templateId);

}  // namespace kmr4150
