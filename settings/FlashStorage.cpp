#include "FlashStorage.h"

#include "DeviceCall.h"
#include "KMR4150.h"

namespace kmr4150::settings {

CallOutcome SaveSettingsIntoFlash() { return KMR_DEVICE_CALL(SetFlashUpdate)(); }

CallOutcome LoadDefaultSettings() { return KMR_DEVICE_CALL(SetLoadDefault)(); }

}  // namespace kmr4150::settings
