// Values that differ from what the board holds, for every setting of the catalogue: the tests
// and the benchmark use them to make a board that differs from another in every setting.
#pragma once

#include "CallGroup.h"

namespace kmr4150::settings::test {

// A valid value of a group's member that differs from current (and, for numbers and addresses,
// from the other members').
inline Value OtherValue(const Setting& setting, const Value& current, std::size_t member) {
  switch (setting.kind) {
    case SettingKind::kChoice: {
      const std::size_t count = setting.choices.size();
      const Choice* choice = FindCode(setting, std::get<std::int32_t>(current));
      const std::size_t index =
          choice == nullptr ? 0 : static_cast<std::size_t>(choice - setting.choices.data());
      return setting.choices[(index + 1 + member % (count - 1)) % count].code;
    }
    case SettingKind::kNumber:
      return setting.min + static_cast<std::int32_t>(member) + 7;
    case SettingKind::kText:
      return std::string(setting.key.substr(0, setting.maxBytes));
    case SettingKind::kAddress:
      return "10.0.0." + std::to_string(member + 1);
  }
  return current;
}

// Writes a value other than the board's into every setting; false if the board refused one.
inline bool ChangeEverySetting() {
  for (const CallGroup& group : Groups()) {
    std::vector<Value> values(group.members.size());
    if (!group.read(values).Succeeded()) return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      values[i] = OtherValue(*group.members[i], values[i], i);
    }
    if (!group.write(values).Succeeded()) return false;
  }
  return true;
}

}  // namespace kmr4150::settings::test
