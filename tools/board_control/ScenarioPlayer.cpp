#include "ScenarioPlayer.h"

#include <thread>

namespace kmr4150::board {

ScenarioClock::TimePoint SteadyScenarioClock::Now() { return std::chrono::steady_clock::now(); }

void SteadyScenarioClock::SleepUntil(TimePoint when) { std::this_thread::sleep_until(when); }

const ScenarioStep* PlayScenario(const std::vector<ScenarioStep>& steps, ScenarioClock& clock,
                                 const StepSender& send) {
  const ScenarioClock::TimePoint start = clock.Now();
  for (const ScenarioStep& step : steps) {
    if (clock.Now() < start + step.at) clock.SleepUntil(start + step.at);
    if (!send(step)) return &step;
  }
  return nullptr;
}

}  // namespace kmr4150::board
