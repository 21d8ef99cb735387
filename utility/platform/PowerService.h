#pragma once

namespace kmr4150 {

// Puts the computer to sleep. Tests put a fake in its place: no test may suspend the machine.
class PowerService {
 public:
  virtual ~PowerService() = default;
  // Asks for suspend to RAM; true when the request was accepted.
  virtual bool Suspend() = 0;
};

// Refuses every request: for the tools that run the dialog with nobody at the sleep key.
class RefusingPowerService final : public PowerService {
 public:
  bool Suspend() override { return false; }
};

}  // namespace kmr4150
