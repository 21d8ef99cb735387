// Backup battery and power-over-Ethernet readings.
#include "ApiCalls.h"
#include "KMR4150.h"

using kmr4150::board::api::readOutputs;

int32_t GetBackupBatteryStatus(int32_t* status) {
  return readOutputs("GetBackupBatteryStatus", {status});
}
int32_t GetBackupBatteryVoltage(int32_t* millivolts) {
  return readOutputs("GetBackupBatteryVoltage", {millivolts});
}
int32_t GetBackupBatteryTemperature(int32_t* celsius) {
  return readOutputs("GetBackupBatteryTemperature", {celsius});
}

int32_t GetPSEFWVersion(int32_t* version) { return readOutputs("GetPSEFWVersion", {version}); }
int32_t GetPSETemperature(int32_t* celsius) { return readOutputs("GetPSETemperature", {celsius}); }
int32_t GetTotalConsumption(int32_t* watts) { return readOutputs("GetTotalConsumption", {watts}); }
int32_t GetPowerBudget(int32_t* watts) { return readOutputs("GetPowerBudget", {watts}); }
int32_t GetPort1Status(int32_t* on) { return readOutputs("GetPort1Status", {on}); }
int32_t GetPort2Status(int32_t* on) { return readOutputs("GetPort2Status", {on}); }
int32_t GetPort1PowerConsumption(int32_t* watts) {
  return readOutputs("GetPort1PowerConsumption", {watts});
}
int32_t GetPort2PowerConsumption(int32_t* watts) {
  return readOutputs("GetPort2PowerConsumption", {watts});
}
