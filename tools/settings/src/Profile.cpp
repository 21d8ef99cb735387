#include "settings_cli/Profile.h"

#include <limits>
#include <set>

namespace kmr4150::settings {
namespace {

// The device value a JSON value stands for, when it has the setting's type. A choice keeps an
// unknown name as text, which Problem() then refuses with the names it knows.
std::optional<Value> FromJson(const Setting& setting, const Json& value) {
  switch (setting.kind) {
    case SettingKind::kChoice:
      if (!value.is_string()) return std::nullopt;
      if (const Choice* choice = FindName(setting, value.get_ref<const std::string&>())) {
        return Value(choice->code);
      }
      return Value(value.get<std::string>());
    case SettingKind::kNumber:
      if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max()) {
          return Value(static_cast<std::int32_t>(number));
        }
      }
      return std::nullopt;
    case SettingKind::kText:
    case SettingKind::kAddress:
      if (!value.is_string()) return std::nullopt;
      return Value(value.get<std::string>());
  }
  return std::nullopt;
}

}  // namespace

ParsedProfile ParseProfile(const Json& document) {
  ParsedProfile parsed;
  auto& problems = parsed.problems;
  if (!document.is_object()) {
    problems.push_back("the profile is not a JSON object");
    return parsed;
  }
  for (const auto& [key, value] : document.items()) {
    if (key == "format") {
      if (value != kProfileFormat) {
        problems.push_back("format: " + value.dump() + " is not \"" + std::string(kProfileFormat) +
                           "\"");
      }
    } else if (key != "settings" && key != "board") {
      problems.push_back(key + ": unknown section (expected settings, board, format)");
    }
  }
  const auto settings = document.find("settings");
  if (settings == document.end()) {
    problems.push_back("settings: missing");
    return parsed;
  }
  if (!settings->is_object()) {
    problems.push_back("settings: not a JSON object");
    return parsed;
  }
  for (const auto& [key, value] : settings->items()) {
    const SettingPlace place = FindSetting(key);
    if (place.group == nullptr) {
      problems.push_back(key + ": unknown setting");
      continue;
    }
    const Setting& setting = *place.group->members[place.member];
    std::optional<Value> converted = FromJson(setting, value);
    if (!converted) {
      problems.push_back(key + ": " + value.dump() + " is not " + Expectation(setting));
      continue;
    }
    if (auto problem = Problem(setting, *converted)) {
      problems.push_back(key + ": " + *problem);
      continue;
    }
    parsed.profile.entries.push_back({&setting, std::move(*converted)});
  }
  return parsed;
}

ParsedProfile ParseProfileText(const std::string& text) {
  // JSON lets a later key replace an earlier one silently; in a profile that is an editing
  // mistake, and which of the two was meant cannot be told.
  std::vector<std::set<std::string>> keysOfOpenObjects;
  std::vector<std::string> twice;
  const auto noteKeys = [&](int depth, Json::parse_event_t event, Json& parsed) {
    const auto level = static_cast<std::size_t>(depth);
    if (event == Json::parse_event_t::object_start) {
      keysOfOpenObjects.resize(level + 2);
      keysOfOpenObjects[level + 1].clear();
    } else if (event == Json::parse_event_t::key && level < keysOfOpenObjects.size()) {
      const auto& key = parsed.get_ref<const std::string&>();
      if (!keysOfOpenObjects[level].insert(key).second) twice.push_back(key + ": given twice");
    }
    return true;
  };
  ParsedProfile parsed;
  try {
    parsed = ParseProfile(Json::parse(text, noteKeys));
  } catch (const Json::parse_error& error) {
    parsed.problems.push_back(std::string("not JSON: ") + error.what());
    return parsed;
  }
  parsed.problems.insert(parsed.problems.begin(), twice.begin(), twice.end());
  return parsed;
}

Json ToJson(const Setting& setting, const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const std::int32_t number = std::get<std::int32_t>(value);
  if (setting.kind == SettingKind::kChoice) {
    if (const Choice* choice = FindCode(setting, number)) return std::string(choice->name);
  }
  return number;
}

Json MakeProfile(const std::vector<ProfileEntry>& settings, const BoardFacts& facts) {
  Json profile = {{"format", kProfileFormat}, {"board", Json::object()}};
  Json& board = profile["board"];
  if (facts.biosVersion) board["bios_version"] = *facts.biosVersion;
  if (facts.mcuVersion) board["mcu_version"] = *facts.mcuVersion;
  if (facts.hardwareRevision) board["hardware_revision"] = *facts.hardwareRevision;
  if (facts.imei) board["imei"] = *facts.imei;
  // Filled in place rather than built apart and copied in: the copy cost more than writing the
  // profile out.
  Json& values = profile["settings"] = Json::object();
  for (const auto& entry : settings) {
    values[std::string(entry.setting->key)] = ToJson(*entry.setting, entry.value);
  }
  return profile;
}

}  // namespace kmr4150::settings
