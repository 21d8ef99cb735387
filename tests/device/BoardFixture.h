// Every test starts from a board fresh from power-on, connected, its clock
// standing still so that only the test moves it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "KMR4150.h"
#include "KMR4150SimControl.h"

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kmr4150::sim::Reset();
    kmr4150::sim::FreezeClock(std::chrono::milliseconds(0));
    ASSERT_EQ(Connect(), 1);
  }
  void TearDown() override { kmr4150::sim::Reset(); }
};
