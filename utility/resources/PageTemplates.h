#pragma once

#include "../DialogTemplate.h"

// What every page template shares.
namespace kmr4150 {

// Size of every page, in dialog units.
inline constexpr int kPageWidth = 466;
inline constexpr int kPageHeight = 235;

}  // namespace kmr4150
