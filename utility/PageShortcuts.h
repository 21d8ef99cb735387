#pragma once

namespace kmr4150 {

class TabControl;

// Ctrl+Tab and Ctrl+PageDown select the next page, Ctrl+Shift+Tab and Ctrl+PageUp the one
// before (round the end), from any control of the tab control's window, as a click on the tab
// does.
void AddPageShortcuts(TabControl& tabs);

}  // namespace kmr4150
