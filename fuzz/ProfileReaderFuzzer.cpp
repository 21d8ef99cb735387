// Arbitrary bytes as a settings profile through the reader and the validator. A profile is
// either refused, with few problems, each short and printable, or valid: then every value can
// be set, and the profile written out as a dump writes it reads back the same.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CallGroup.h"
#include "Utf8.h"
#include "settings_cli/Profile.h"

namespace {

using namespace kmr4150::settings;

// A problem line with its "kmr4150-settings: " stays within a terminal's page width, as it were.
constexpr std::size_t kLongestProblem = 1000;

void CheckShown(const std::string& message) {
  if (message.empty() || message.size() > kLongestProblem || !IsUtf8(message)) std::abort();
  if (std::ranges::any_of(message, [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
      })) {
    std::abort();
  }
}

void CheckGroups(const Profile& profile) {
  for (const CallGroup& group : Groups()) {
    if (!group.check) continue;
    std::vector<Value> values;
    for (const Setting* member : group.members) {
      const auto entry = std::ranges::find(profile.entries, member, &ProfileEntry::setting);
      if (entry == profile.entries.end()) break;
      values.push_back(entry->value);
    }
    if (values.size() != group.members.size()) continue;
    if (const auto problem = group.check(values)) {
      if (problem->member >= values.size()) std::abort();
      CheckShown(problem->reason);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ParsedProfile parsed = ParseProfileText(text);
  if (parsed.problems.size() > kMaxProblems + 1) std::abort();
  for (const std::string& problem : parsed.problems) CheckShown(problem);
  if (!parsed.problems.empty()) return 0;

  for (const ProfileEntry& entry : parsed.profile.entries) {
    if (Problem(*entry.setting, entry.value)) std::abort();
    CheckShown(DisplayValue(*entry.setting, entry.value));
  }
  CheckGroups(parsed.profile);
  const ParsedProfile again = ParseProfileText(MakeProfile(parsed.profile.entries, {}).dump(2));
  if (!again.problems.empty()) std::abort();
  if (again.profile.entries.size() != parsed.profile.entries.size()) std::abort();
  for (std::size_t i = 0; i < again.profile.entries.size(); ++i) {
    const ProfileEntry& before = parsed.profile.entries[i];
    const ProfileEntry& after = again.profile.entries[i];
    if (before.setting != after.setting || before.value != after.value) std::abort();
  }
  return 0;
}
