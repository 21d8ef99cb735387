#pragma once

namespace kmr4150 {

// Teaches Qt's accessibility how to present the program's own controls: a drop-down combo
// box is named by its accessible name with its text as its value (Qt names it by its text
// on this platform, so a screen reader could not say which list it is); a read-only edit box
// is read-only and not editable (Qt calls every edit box editable, and screen readers then
// do not say "read only"); the IP-address control is a group of its four fields. Once per
// program; later calls do nothing.
void InstallAccessibleControls();

}  // namespace kmr4150
