#include "settings_cli/BoardSession.h"

#include <algorithm>
#include <span>

#include "FlashStorage.h"

namespace kmr4150::settings {
namespace {

CallFailure FailureOf(const CallOutcome& outcome, const CallGroup& group) {
  return {std::string(outcome.function), outcome.result, group.members, {}};
}

std::optional<CallFailure> ReadGroup(const CallGroup& group, std::vector<Value>& values) {
  values.assign(group.members.size(), Value{});
  const CallOutcome outcome = group.read(values);
  if (!outcome.Succeeded()) return FailureOf(outcome, group);
  return std::nullopt;
}

// The members' values that a read-back shows differently from what was written.
std::string Mismatches(const CallGroup& group, const std::vector<Value>& wanted,
                       const std::vector<Value>& readBack) {
  std::string detail;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] == readBack[i]) continue;
    const Setting& setting = *group.members[i];
    detail += detail.empty() ? "read back " : ", ";
    detail += std::string(setting.key) + " " + DisplayValue(setting, readBack[i]) + " instead of " +
              DisplayValue(setting, wanted[i]);
  }
  return detail;
}

// Adds to the written list the first count members whose value differs from before.
void NoteWritten(ApplyReport& report, const CallGroup& group, const std::vector<Value>& before,
                 std::span<const Value> after, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (after[i] != before[i]) report.written.push_back(group.members[i]);
  }
}

struct PlannedGroup {
  const CallGroup* group;
  std::vector<Value> board;
  std::vector<Value> wanted;
};

}  // namespace

BoardReading ReadBoard(const StopRequest& stop) {
  BoardReading reading;
  std::vector<Value> values;
  for (const CallGroup& group : Groups()) {
    if (stop.Requested()) return reading;
    if (auto failure = ReadGroup(group, values)) {
      return {{}, {}, std::move(failure)};
    }
    std::vector<std::optional<std::string>> problems(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      problems[i] = Problem(*group.members[i], values[i]);
    }
    // Values that cannot go together are only asked about when each could be set on its own.
    if (group.check &&
        std::ranges::none_of(problems, [](const auto& p) { return p.has_value(); })) {
      if (auto problem = group.check(values))
        problems[problem->member] = std::move(problem->reason);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (problems[i]) {
        reading.unsettable.push_back(
            {group.members[i], std::move(values[i]), std::move(*problems[i])});
      } else {
        reading.settings.push_back({group.members[i], std::move(values[i])});
      }
    }
  }
  return reading;
}

ApplyReport Apply(const Profile& profile, const ApplyOptions& options, const StopRequest& stop) {
  ApplyReport report;
  // Asked before each group is read or written, so that a stop lets the group in flight end.
  const auto stopped = [&] {
    report.stoppedBy = stop.Signal();
    return report.stoppedBy != 0;
  };
  std::vector<PlannedGroup> plan;
  for (const CallGroup& group : Groups()) {
    if (stopped()) return report;
    std::vector<Value> wanted(group.members.size());
    std::vector<bool> named(group.members.size(), false);
    for (const ProfileEntry& entry : profile.entries) {
      const auto member = std::ranges::find(group.members, entry.setting);
      if (member == group.members.end()) continue;
      const auto i = static_cast<std::size_t>(member - group.members.begin());
      wanted[i] = entry.value;
      named[i] = true;
    }
    if (std::ranges::none_of(named, [](bool b) { return b; })) continue;

    std::vector<Value> board;
    if (auto failure = ReadGroup(group, board)) {
      report.failure = std::move(failure);
      return report;
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (!named[i]) wanted[i] = board[i];
    }
    // What the board holds already is never refused: a dump applies to its own board.
    if (wanted == board) continue;
    if (group.check) {
      if (auto problem = group.check(wanted)) {
        report.problems.push_back(std::string(group.members[problem->member]->key) + ": " +
                                  problem->reason);
      }
    }
    // The setter takes the members the profile leaves out as the board holds them; a value the
    // setter would refuse must come from the profile instead.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      const Setting& setting = *group.members[i];
      if (named[i] || !Problem(setting, board[i])) continue;
      report.problems.push_back(
          std::string(setting.key) + ": the board holds " + DisplayValue(setting, board[i]) +
          ", which " + std::string(group.setter) + " cannot write back; give it in the profile");
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (wanted[i] != board[i]) report.changes.push_back({group.members[i], board[i], wanted[i]});
    }
    plan.push_back({&group, std::move(board), std::move(wanted)});
  }
  if (!report.problems.empty() || options.check) return report;

  // "Already written" is what the board holds now against what it held, whichever call fails.
  for (const PlannedGroup& step : plan) {
    if (stopped()) return report;
    const CallGroup& group = *step.group;
    const std::size_t all = group.members.size();
    if (const CallOutcome outcome = group.write(step.wanted); !outcome.Succeeded()) {
      NoteWritten(report, group, step.board, step.wanted, outcome.membersTaken);
      report.failure = FailureOf(outcome, group);
      return report;
    }
    std::vector<Value> readBack;
    if (auto failure = ReadGroup(group, readBack)) {
      // The setter took the values; nothing says the board holds others.
      NoteWritten(report, group, step.board, step.wanted, all);
      failure->detail = "reading back what was written";
      report.failure = std::move(failure);
      return report;
    }
    NoteWritten(report, group, step.board, readBack, all);
    if (readBack != step.wanted) {
      report.failure = CallFailure{std::string(group.getter), 1, group.members,
                                   Mismatches(group, step.wanted, readBack)};
      return report;
    }
  }
  if (options.save) {
    if (stopped()) return report;
    const CallOutcome saved = SaveSettingsIntoFlash();
    if (!saved.Succeeded()) {
      report.failure =
          CallFailure{std::string(saved.function), saved.result, {}, "saving into flash"};
      return report;
    }
    report.saved = true;
  }
  return report;
}

}  // namespace kmr4150::settings
