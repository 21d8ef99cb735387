#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "mcu_sim/McuCommand.h"

namespace kmr4150::mcusim {

enum class FaultKind {
  kDropAnswer,   // the request is carried out but never answered
  kFlipBit,      // one bit of the answer is flipped on the line
  kNoiseBefore,  // stray bytes go out between the previous frame and the answer
  kLateAnswer,   // the answer goes out only after `lateBy`
  kWrongLength,  // the answer's payload is left empty
  kHangUp,       // the request is carried out, then the MCU vanishes: the line hangs up unanswered
};

// One fault, applied to the answers of requests firstRequest .. firstRequest + requests - 1
// (counted from 1 per command since the simulator started), so a test is repeatable.
struct Fault {
  McuCommand command = McuCommand::kQueryMode;
  FaultKind kind = FaultKind::kDropAnswer;
  unsigned firstRequest = 1;
  unsigned requests = 1;
  std::chrono::milliseconds lateBy{0};
  std::size_t noiseLength = 16;
};

class FaultPlan {
 public:
  void Add(const Fault& fault) { faults_.push_back(fault); }
  // The first planned fault for the given request of `command`, if any.
  std::optional<Fault> FaultFor(McuCommand command, unsigned request) const;

 private:
  std::vector<Fault> faults_;
};

}  // namespace kmr4150::mcusim
