// Plays a scenario: sends each step's command at its time from the start, on a clock that the
// program takes from the system and a test drives by hand.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "Scenario.h"

namespace kmr4150::board {

class ScenarioClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~ScenarioClock() = default;
  virtual TimePoint Now() = 0;
  virtual void SleepUntil(TimePoint when) = 0;
};

class SteadyScenarioClock final : public ScenarioClock {
 public:
  TimePoint Now() override;
  void SleepUntil(TimePoint when) override;
};

// Sends one step; false when the board did not take it (the sender says why).
using StepSender = std::function<bool(const ScenarioStep& step)>;

// Sends the steps in order, each once the clock has reached its time from the start of the
// play; a step whose time has passed (a slow board, several steps at one time) goes at once.
// Stops at the first step the board did not take and returns it; nullptr when all went.
const ScenarioStep* PlayScenario(const std::vector<ScenarioStep>& steps, ScenarioClock& clock,
                                 const StepSender& send);

}  // namespace kmr4150::board
