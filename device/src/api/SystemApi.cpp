// System information, radio modules and the watchdog.
#include "ApiCalls.h"
#include "KMR4150.h"
#include "SettingRules.h"

using namespace kmr4150::board;
using namespace kmr4150::board::api;

// Versions take the same path as changing readings: ReadOutputs asks the model by name and writes
// one value.
int32_t GetMCUVersion(int32_t* version) { return ReadOutputs("GetMCUVersion", {version}); }
int32_t GetHWVersion(int32_t* revision) { return ReadOutputs("GetHWVersion", {revision}); }
int32_t GetIgnitionStatus(int32_t* ignition) {
  return ReadOutputs("GetIgnitionStatus", {ignition});
}
int32_t GetSupplyVoltage(int32_t* millivolts) {
  return ReadOutputs("GetSupplyVoltage", {millivolts});
}
int32_t GetInputFrequency(int32_t* hertz) { return ReadOutputs("GetInputFrequency", {hertz}); }

// Three outputs for two modules, since only the first has a wake-up switch. The model must give
// exactly three values, or nothing is written.
int32_t GetWWANStatus(int32_t* wwan1Power, int32_t* wwan1Wakeup, int32_t* wwan2Power) {
  return ReadOutputs("GetWWANStatus", {wwan1Power, wwan1Wakeup, wwan2Power});
}

int32_t SetWWANControl(int32_t wwan1Power, int32_t wwan1Wakeup, int32_t wwan2Power) {
  return ChangeSettings("SetWWANControl", {wwan1Power, wwan1Wakeup, wwan2Power}, [&](Settings& s) {
    // Tested together before the first store: 1, 0, 5 is refused and wwan1Power keeps its value.
    if (!AllSwitches({wwan1Power, wwan1Wakeup, wwan2Power})) return false;
    s.wwan1Power = wwan1Power;
    s.wwan1Wakeup = wwan1Wakeup;
    s.wwan2Power = wwan2Power;
    return true;
  });
}

int32_t GetWiFiStatus(int32_t* wifi1, int32_t* wifi2, int32_t* extra1, int32_t* extra2) {
  return ReadOutputs("GetWiFiStatus", {wifi1, wifi2, extra1, extra2});
}

// The arguments extra1 and extra2 go to wifiExtra1 and wifiExtra2, in the order GetWiFiStatus uses
// for its outputs.
int32_t SetWiFiControl(int32_t wifi1, int32_t wifi2, int32_t extra1, int32_t extra2) {
  return ChangeSettings("SetWiFiControl", {wifi1, wifi2, extra1, extra2}, [&](Settings& s) {
    if (!AllSwitches({wifi1, wifi2, extra1, extra2})) return false;
    s.wifi1 = wifi1;
    s.wifi2 = wifi2;
    s.wifiExtra1 = extra1;
    s.wifiExtra2 = extra2;
    return true;
  });
}

int32_t GetBTStatus(int32_t* bt1, int32_t* bt2) { return ReadOutputs("GetBTStatus", {bt1, bt2}); }

int32_t SetBTControl(int32_t bt1, int32_t bt2) {
  return ChangeSettings("SetBTControl", {bt1, bt2}, [&](Settings& s) {
    // A bad bt2 must also keep bt1 from being stored, so both are tested first.
    if (!AllSwitches({bt1, bt2})) return false;
    s.bt1 = bt1;
    s.bt2 = bt2;
    return true;
  });
}

int32_t GetGPSStatus(int32_t* gps) { return ReadOutputs("GetGPSStatus", {gps}); }

int32_t SetGPSControl(int32_t gps) { return ChangeSwitch("SetGPSControl", gps, &Settings::gps); }

int32_t GetWatchdogConfig(int32_t* enabled, int32_t* timeoutSeconds) {
  return ReadOutputs("GetWatchdogConfig", {enabled, timeoutSeconds});
}

// Changes watchdogEnabled alone; the timeout stays as stored, so this and SetWatchdogTimer can be
// called in either order.
int32_t SetWatchdogControl(int32_t enabled) {
  return ChangeSwitch("SetWatchdogControl", enabled, &Settings::watchdogEnabled);
}

// Both limits are themselves accepted. A value outside them is refused rather than moved to the
// nearest limit, and the old timeout stays.
int32_t SetWatchdogTimer(int32_t timeoutSeconds) {
  return ChangeOne("SetWatchdogTimer", timeoutSeconds, kWatchdogMinSeconds, kWatchdogMaxSeconds,
                   &Settings::watchdogTimeout);
}
