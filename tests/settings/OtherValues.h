// A connected simulated board for each test, and values that differ from the board's.
#pragma once

#include <gtest/gtest.h>

#include "CallGroup.h"
#include "KMR4150.h"
#include "KMR4150SimControl.h"

namespace kmr4150::settings::test {

class ConnectedBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::reset();
    ASSERT_EQ(Connect(), 1);
  }
  void TearDown() override { sim::reset(); }
};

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

// Writes a value other than the board's into every setting; the board must take them.
inline void ChangeEverySetting() {
  for (const CallGroup& group : Groups()) {
    std::vector<Value> values(group.members.size());
    ASSERT_TRUE(group.read(values).Succeeded()) << group.getter;
    for (std::size_t i = 0; i < values.size(); ++i) {
      values[i] = OtherValue(*group.members[i], values[i], i);
    }
    ASSERT_TRUE(group.write(values).Succeeded()) << group.setter;
  }
}

}  // namespace kmr4150::settings::test
