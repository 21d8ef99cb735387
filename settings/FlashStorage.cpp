#include "FlashStorage.h"

#include "KMR4150.h"

namespace kmr4150::settings {

CallOutcome SaveSettingsIntoFlash() { return CallOutcome{"SetFlashUpdate", SetFlashUpdate()}; }

CallOutcome LoadDefaultSettings() { return CallOutcome{"SetLoadDefault", SetLoadDefault()}; }

}  // namespace kmr4150::settings
