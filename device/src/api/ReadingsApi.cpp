// Backup battery and power-over-Ethernet readings.
#include "ApiCalls.h"
#include "KMR4150.h"

using kmr4150::board::api::ReadOutputs;

// The string is the key under which the model looks the value up, so it must change together with
// the model's table. A mistyped name still compiles and shows only when the function is called.
int32_t GetBackupBatteryStatus(int32_t* status) {
  return ReadOutputs("GetBackupBatteryStatus", {status});
}
int32_t GetBackupBatteryVoltage(int32_t* millivolts) {
  return ReadOutputs("GetBackupBatteryVoltage", {millivolts});
}
int32_t GetBackupBatteryTemperature(int32_t* celsius) {
  return ReadOutputs("GetBackupBatteryTemperature", {celsius});
}

int32_t GetPSEFWVersion(int32_t* version) { return ReadOutputs("GetPSEFWVersion", {version}); }
int32_t GetPSETemperature(int32_t* celsius) { return ReadOutputs("GetPSETemperature", {celsius}); }
int32_t GetTotalConsumption(int32_t* watts) { return ReadOutputs("GetTotalConsumption", {watts}); }
int32_t GetPowerBudget(int32_t* watts) { return ReadOutputs("GetPowerBudget", {watts}); }
// Each port has a function and a key of its own, so there is no port number to check.
int32_t GetPort1Status(int32_t* on) { return ReadOutputs("GetPort1Status", {on}); }
int32_t GetPort2Status(int32_t* on) { return ReadOutputs("GetPort2Status", {on}); }
int32_t GetPort1PowerConsumption(int32_t* watts) {
  return ReadOutputs("GetPort1PowerConsumption", {watts});
}
int32_t GetPort2PowerConsumption(int32_t* watts) {
  return ReadOutputs("GetPort2PowerConsumption", {watts});
}
