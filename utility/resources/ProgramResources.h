#pragma once

#include <QIcon>

namespace kmr4150 {

// String 101: the About item of the window menu; empty means no item.
inline constexpr const char* kAboutMenuText = "&About KMR4150_Utility...";

// Icon 128: the program icon.
QIcon ProgramIcon();

}  // namespace kmr4150
