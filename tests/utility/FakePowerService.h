#pragma once

#include "platform/PowerService.h"

namespace kmr4150::test {

// Counts the suspend requests and answers them as told; never suspends anything.
class FakePowerService final : public PowerService {
 public:
  bool Suspend() override {
    ++suspendRequests;
    return succeeds;
  }

  bool succeeds = true;
  int suspendRequests = 0;
};

}  // namespace kmr4150::test
