// The device calls behind the settings. A setter often takes several settings at once
// (SetWWANControl takes three radios), so the unit of reading and writing is a group: the
// settings one setter writes together, read by their getter in the same order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Setting.h"

namespace kmr4150::settings {

// The device function that answered last and its result: 1 for success, as every device
// function returns; on failure, the function that failed.
struct CallOutcome {
  std::string_view function;
  std::int32_t result = 1;
  // A write of several calls that failed part-way: how many of the group's first members the
  // board had taken before the call that failed.
  std::size_t membersTaken = 0;

  bool Succeeded() const { return result == 1; }
};

// Why a member's value cannot go with the others' (without the key).
struct MemberProblem {
  std::size_t member = 0;
  std::string reason;
};

struct CallGroup {
  std::string_view getter;
  std::string_view setter;
  std::vector<const Setting*> members;
  // Reads the members' values, in member order, into values (sized like members).
  std::function<CallOutcome(std::span<Value> values)> read;
  // Writes the members' values, in member order.
  std::function<CallOutcome(std::span<const Value> values)> write;
  // Why values, each valid on its own, cannot go together, blaming one member; empty when any
  // can.
  std::function<std::optional<MemberProblem>(std::span<const Value> values)> check;
};

// Every group, in the order a profile is applied; each setting of the catalogue belongs to
// exactly one.
std::span<const CallGroup> Groups();

// The group a setting belongs to, with the setting's position in it; nullptr for an unknown key.
struct SettingPlace {
  const CallGroup* group = nullptr;
  std::size_t member = 0;
};
SettingPlace FindSetting(std::string_view key);

}  // namespace kmr4150::settings
