// General-purpose inputs and outputs, SIM selection and the board's switches.
#include "ApiCalls.h"
#include "KMR4150.h"
#include "SettingRules.h"

using namespace kmr4150::board;
using namespace kmr4150::board::api;

// The outputs are filled in argument order from the values the model gives under this name; one
// null pointer among the four fails the whole call.
int32_t GetGPOStatus(int32_t* gpo1, int32_t* gpo2, int32_t* gpo3, int32_t* gpo4) {
  return ReadOutputs("GetGPOStatus", {gpo1, gpo2, gpo3, gpo4});
}

int32_t SetGPOControl(int32_t gpo1, int32_t gpo2, int32_t gpo3, int32_t gpo4) {
  return ChangeSettings("SetGPOControl", {gpo1, gpo2, gpo3, gpo4}, [&](Settings& s) {
    // Tested before the first field is stored: 1, 1, 2, 0 is refused with gpo1 and gpo2 left as
    // they were.
    if (!AllSwitches({gpo1, gpo2, gpo3, gpo4})) return false;
    s.gpo1 = gpo1;
    s.gpo2 = gpo2;
    s.gpo3 = gpo3;
    s.gpo4 = gpo4;
    return true;
  });
}

int32_t GetGPIStatus(int32_t* gpi1, int32_t* gpi2, int32_t* gpi3, int32_t* gpi4) {
  return ReadOutputs("GetGPIStatus", {gpi1, gpi2, gpi3, gpi4});
}

int32_t GetSIMCardStatus(int32_t* wwan1Sim, int32_t* wwan2Sim) {
  return ReadOutputs("GetSIMCardStatus", {wwan1Sim, wwan2Sim});
}

int32_t SetSIMCardSelect(int32_t wwan1Sim, int32_t wwan2Sim) {
  return ChangeSettings("SetSIMCardSelect", {wwan1Sim, wwan2Sim}, [&](Settings& s) {
    // Both selections change together or not at all: 1 and 2 is refused, and wwan1Sim keeps its
    // value.
    if (!AllSwitches({wwan1Sim, wwan2Sim})) return false;
    s.wwan1Sim = wwan1Sim;
    s.wwan2Sim = wwan2Sim;
    return true;
  });
}

int32_t GetProgramLEDStatus(int32_t* on) { return ReadOutputs("GetProgramLEDStatus", {on}); }
// The field is named by a member pointer, which lets ChangeOne do both the test and the store; 0
// and 1 are stored, 2 is refused.
int32_t SetProgramLEDControl(int32_t on) {
  return ChangeSwitch("SetProgramLEDControl", on, &Settings::programLed);
}

int32_t GetWakeOnLanStatus(int32_t* enabled) {
  return ReadOutputs("GetWakeOnLanStatus", {enabled});
}
int32_t SetWakeOnLanControl(int32_t enabled) {
  return ChangeSwitch("SetWakeOnLanControl", enabled, &Settings::wakeOnLan);
}

int32_t GetExternal12VStatus(int32_t* enabled) {
  return ReadOutputs("GetExternal12VStatus", {enabled});
}
// Stores external12V alone; the 5 V output has its own field and setter.
int32_t SetExternal12VControl(int32_t enabled) {
  return ChangeSwitch("SetExternal12VControl", enabled, &Settings::external12V);
}

int32_t GetExternal5VStatus(int32_t* enabled) {
  return ReadOutputs("GetExternal5VStatus", {enabled});
}
int32_t SetExternal5VControl(int32_t enabled) {
  return ChangeSwitch("SetExternal5VControl", enabled, &Settings::external5V);
}
