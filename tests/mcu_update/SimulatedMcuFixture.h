#pragma once

// The simulated MCU on a pseudo-terminal of its own, started for each test and stopped after
// it, with its erase shortened; a test fails if the simulated MCU saw a fault of its own.

#include <gtest/gtest.h>

#include <chrono>

#include "mcu_sim/SimulatedMcu.h"

namespace kmr4150::mcu::test {

class SimulatedMcuFixture : public ::testing::Test {
 protected:
  // A 128 KiB flash whose erase takes 20 ms in place of the real 20 s.
  static mcusim::SimulatedMcuOptions QuickMcu() {
    mcusim::SimulatedMcuOptions options;
    options.mcu.eraseDuration = std::chrono::milliseconds(20);
    options.mcu.flashSize = 128 * 1024;
    return options;
  }

  void SetUp() override { mcu_.Start(); }

  void TearDown() override {
    mcu_.Stop();
    EXPECT_EQ(mcu_.Failure(), "");
  }

  mcusim::SimulatedMcu mcu_{QuickMcu()};
};

}  // namespace kmr4150::mcu::test
