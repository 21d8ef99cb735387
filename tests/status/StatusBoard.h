// kmr4150-status in the test's process, on a simulated board fresh from power-on.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "KMR4150SimControl.h"
#include "status_cli/StatusApp.h"

namespace kmr4150::status::test {

class StatusBoard : public ::testing::Test {
 protected:
  // The MCU update history of no vehicle: a folder that does not exist, unless a test names one.
  void SetUp() override {
    sim::Reset();
    ::setenv("STATE_DIRECTORY", "/nonexistent/kmr4150-status-test-state", 1);
  }
  void TearDown() override { sim::Reset(); }

  struct Run {
    int status;
    std::string out;
    std::string err;
  };
  static Run Status(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunStatusApp(args, out, err);
    return {status, out.str(), err.str()};
  }

  // A board whose every value is known, none of them a default.
  static void SetKnownValues() {
    ASSERT_TRUE(sim::SetText("Get_BIOS_Version", "R1.10"));
    ASSERT_TRUE(sim::SetText("GetIMEI", "356938035643809"));
    const std::vector<std::pair<const char*, std::vector<std::int32_t>>> outputs{
        {"GetMCUVersion", {7}},
        {"GetHWVersion", {2}},
        {"GetSupplyVoltage", {12345}},
        {"GetInputFrequency", {50}},
        {"GetIgnitionStatus", {1}},
        {"GetPowerType", {2}},
        {"GetBackupBatteryStatus", {3}},
        {"GetBackupBatteryVoltage", {3700}},
        {"GetBackupBatteryTemperature", {-5}},
        {"GetPSEFWVersion", {12}},
        {"GetPSETemperature", {45}},
        {"GetTotalConsumption", {19}},
        {"GetPowerBudget", {60}},
        {"GetPort1Status", {1}},
        {"GetPort2Status", {0}},
        {"GetPort1PowerConsumption", {13}},
        {"GetPort2PowerConsumption", {6}},
        {"GetGPIStatus", {1, 0, 1, 0}},
        {"GetGPOStatus", {0, 1, 0, 1}},
        {"GetWWANStatus", {1, 0, 1}},
        {"GetWiFiStatus", {0, 1, 1, 1}},
        {"GetBTStatus", {1, 0}},
        {"GetGPSStatus", {0}},
        {"GetWatchdogConfig", {1, 42}},
    };
    for (const auto& [getter, values] : outputs) {
      ASSERT_TRUE(sim::SetOutputs(getter, values)) << getter;
    }
  }

  // Four calls that fail, one of several kinds: a board fact, a measure with a failure text
  // of its own, a PoE value, and a settings group of three radios.
  static void FailSomeReadings() {
    for (const char* function :
         {"GetIMEI", "GetInputFrequency", "GetPSETemperature", "GetWWANStatus"}) {
      sim::FailFunction(function);
    }
  }
};

}  // namespace kmr4150::status::test
