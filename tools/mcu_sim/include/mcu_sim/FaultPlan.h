#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "mcu_sim/McuCommand.h"

namespace kmr::mcusim {

enum class FaultKind {
  DropAnswer,   // the request is carried out but never answered
  FlipBit,      // one bit of the answer is flipped on the line
  NoiseBefore,  // stray bytes go out between the previous frame and the answer
  LateAnswer,   // the answer goes out only after `lateBy`
  WrongLength,  // the answer's payload is left empty
};

// One fault, applied to the answers of requests firstRequest .. firstRequest + requests - 1
// (counted from 1 per command since the simulator started), so a test is repeatable.
struct Fault {
  McuCommand command = McuCommand::QueryMode;
  FaultKind kind = FaultKind::DropAnswer;
  unsigned firstRequest = 1;
  unsigned requests = 1;
  std::chrono::milliseconds lateBy{0};
  std::size_t noiseLength = 16;
};

class FaultPlan {
 public:
  void add(const Fault& fault) { faults_.push_back(fault); }
  // The first planned fault for the given request of `command`, if any.
  std::optional<Fault> faultFor(McuCommand command, unsigned request) const;

 private:
  std::vector<Fault> faults_;
};

}  // namespace kmr::mcusim
