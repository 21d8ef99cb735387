// Each test on a simulated board fresh from power-on, connected.
#pragma once

#include <gtest/gtest.h>

#include "KMR4150.h"
#include "KMR4150SimControl.h"

namespace kmr4150::settings::test {

class ConnectedBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Reset();
    ASSERT_EQ(Connect(), 1);
  }
  void TearDown() override { sim::Reset(); }
};

}  // namespace kmr4150::settings::test
