// Every test starts from a board fresh from power-on, connected.
#pragma once

#include <gtest/gtest.h>

#include "KMR4150.h"
#include "KMR4150SimControl.h"

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kmr4150::sim::reset();
    ASSERT_EQ(Connect(), 1);
  }
  void TearDown() override { kmr4150::sim::reset(); }
};
