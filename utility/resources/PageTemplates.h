#pragma once

#include "../DialogTemplate.h"

// What every page template shares.
namespace kmr4150 {

// Size of every page, in dialog units.
inline constexpr int kPageWidth = 466;
inline constexpr int kPageHeight = 235;

// A page frame without controls, for the pages still to be built (templates 130 to 136).
const DialogTemplate& EmptyPageTemplate(int templateId);

}  // namespace kmr4150
