#include "settings_cli/Profile.h"

#include <cmath>
#include <limits>
#include <set>
#include <string_view>

#include "ShownText.h"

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
      // Above 2^63 a number is unsigned, and taken as signed it would turn negative.
      if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= std::numeric_limits<std::int32_t>::max()) {
          return Value(static_cast<std::int32_t>(number));
        }
      } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max()) {
          return Value(static_cast<std::int32_t>(number));
        }
      } else if (value.is_number_float()) {
        // 42.0 or 4.2e1, as YAML and some JSON writers spell a whole number.
        const double number = value.get<double>();
        if (number == std::trunc(number) && number >= std::numeric_limits<std::int32_t>::min() &&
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

// A JSON value as a message shows it: a scalar as written, escaped and cut; a container only by
// its kind, since it may be nested deep or hold megabytes.
std::string Shown(const Json& value) {
  if (value.is_string()) return '"' + ShownText(value.get_ref<const std::string&>()) + '"';
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  return value.dump();
}

// nlohmann-json's message without its "[json.exception.parse_error.101] " prefix.
std::string Shown(const Json::exception& error) {
  std::string_view what = error.what();
  if (what.starts_with("[json.exception.")) {
    if (const auto end = what.find("] "); end != std::string_view::npos)
      what.remove_prefix(end + 2);
  }
  return ShownText(what);
}

// Watches the parser: where it is (the keys of the objects it is in), keys given twice, and the
// limits, which it enforces by throwing a Refusal out of the parse.
class ProfileTextReader {
 public:
  struct Refusal {
    std::string problem;
  };

  void Note(int depth, Json::parse_event_t event, const Json& value) {
    const auto level = static_cast<std::size_t>(depth);
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        open_.resize(level);
        if (depth >= kMaxProfileDepth) {
          throw Refusal{Where() + "nested deeper than " + std::to_string(kMaxProfileDepth) +
                        " levels"};
        }
        open_.emplace_back();
        break;
      case Json::parse_event_t::key: {
        // JSON lets a later key replace an earlier one silently; in a profile that is an editing
        // mistake, and which of the two was meant cannot be told.
        OpenContainer& object = open_.at(level - 1);
        object.key = value.get<std::string>();
        if (!object.keys.insert(object.key).second) twice_.push_back(Where() + "given twice");
        if (object.keys.size() > kMaxProfileObjectKeys) {
          object.key.clear();
          throw Refusal{Where() + "more than " + std::to_string(kMaxProfileObjectKeys) + " keys"};
        }
        break;
      }
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        open_.resize(level);
        break;
      case Json::parse_event_t::value:
        break;
    }
  }

  // "settings.apn: " inside the value of apn in settings; empty at the top.
  std::string Where() const {
    std::string path;
    for (const OpenContainer& container : open_) {
      if (container.key.empty()) continue;
      path += path.empty() ? "" : ".";
      path += container.key;
    }
    return path.empty() ? path : ShownText(path) + ": ";
  }

  const std::vector<std::string>& Twice() const { return twice_; }

 private:
  struct OpenContainer {
    std::string key;  // of the value being read, in an object
    std::set<std::string> keys;
  };
  std::vector<OpenContainer> open_;
  std::vector<std::string> twice_;
};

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
        problems.push_back("format: " + Shown(value) + " is not \"" + std::string(kProfileFormat) +
                           "\"");
      }
    } else if (key != "settings" && key != "board") {
      problems.push_back(ShownText(key) + ": unknown section (expected settings, board, format)");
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
      problems.push_back(ShownText(key) + ": unknown setting");
      continue;
    }
    const Setting& setting = *place.group->members[place.member];
    std::optional<Value> converted = FromJson(setting, value);
    if (!converted) {
      problems.push_back(key + ": " + Shown(value) + " is not " + Expectation(setting));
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
  ProfileTextReader reader;
  ParsedProfile parsed;
  try {
    parsed = ParseProfile(
        Json::parse(text, [&reader](int depth, Json::parse_event_t event, Json& value) {
          reader.Note(depth, event, value);
          return true;
        }));
    parsed.problems.insert(parsed.problems.begin(), reader.Twice().begin(), reader.Twice().end());
  } catch (const ProfileTextReader::Refusal& refusal) {
    parsed = {{}, {refusal.problem}};
  } catch (const Json::parse_error& error) {
    parsed = {{}, {reader.Where() + "not JSON: " + Shown(error)}};
  } catch (const Json::exception& error) {  // e.g. a number beyond a double's range
    parsed = {{}, {reader.Where() + "cannot be read: " + Shown(error)}};
  }
  if (parsed.problems.size() > kMaxProblems) {
    const std::size_t more = parsed.problems.size() - kMaxProblems;
    parsed.problems.resize(kMaxProblems);
    parsed.problems.push_back("... and " + std::to_string(more) + " more problems");
  }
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
