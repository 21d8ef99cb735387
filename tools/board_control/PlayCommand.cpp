#include "PlayCommand.h"

#include <cstdio>
#include <ostream>

#include "Scenario.h"
#include "ScenarioPlayer.h"
#include "files/RegularFileRead.h"

namespace kmr4150::board {

int PlayScenarioFile(const std::string& path, const BoardReach& reach, const LineSender& send,
                     std::ostream& out) {
  const files::FileRead file = files::ReadRegularFile(path, kMaxScenarioBytes);
  if (!file.Read()) {
    std::fprintf(
        stderr, "kmr4150-board: cannot read the scenario %s: %s\n", path.c_str(),
        file.status == files::FileRead::Status::kMissing ? "no such file" : file.reason.c_str());
    return 1;
  }
  const ParsedScenario scenario = ParseScenario(file.content);
  if (!scenario.error.empty()) {
    std::fprintf(stderr, "kmr4150-board: scenario %s refused, %s\n", path.c_str(),
                 scenario.error.c_str());
    return 1;
  }
  // Reached first: a scenario whose first step comes late, or none at all, fails at once too.
  if (const int status = reach(); status != 0) return status;
  SteadyScenarioClock clock;
  const ScenarioStep* stopped = PlayScenario(scenario.steps, clock, [&](const ScenarioStep& step) {
    char at[32];
    std::snprintf(at, sizeof at, "%lld.%03lld s: ", static_cast<long long>(step.at.count() / 1000),
                  static_cast<long long>(step.at.count() % 1000));
    out << at << step.command << std::endl;
    return send(step.command) == 0;
  });
  if (stopped == nullptr) return 0;
  std::fprintf(stderr, "kmr4150-board: scenario %s stopped at line %zu\n", path.c_str(),
               stopped->line);
  return 1;
}

}  // namespace kmr4150::board
