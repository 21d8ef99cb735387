#pragma once

namespace kmr4150 {

// Qt's offscreen platform, on which the tests and the screenshot renderer run the dialogs
// without a display, has one screen of 800 × 600 unless it is given a configuration: the main
// dialog would not fit on it whole. utility/offscreen/ holds screens to give it.
//
// Where QT_QPA_PLATFORM is unset or plain "offscreen", sets it to the offscreen platform with
// the screen configuration at configPath; any other platform is left as it is. Call before
// the application is made.
void UseOffscreenScreen(const char* configPath);

}  // namespace kmr4150
