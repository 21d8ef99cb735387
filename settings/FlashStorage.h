// The two commands that act on every setting at once: keeping what the board holds now across
// power cycles, and bringing back the board's defaults.
#pragma once

#include "CallGroup.h"

namespace kmr4150::settings {

// Saves the settings the board holds into its flash.
CallOutcome SaveSettingsIntoFlash();
// Puts every setting back to the board's default.
CallOutcome LoadDefaultSettings();

}  // namespace kmr4150::settings
