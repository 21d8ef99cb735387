// A settings profile: the JSON file that dump writes and apply reads. Settings go by their
// catalogue keys with readable values; the "board" section says where a dump came from and is
// never applied.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BoardFacts.h"
#include "CallGroup.h"

namespace kmr4150::settings {

using Json = nlohmann::ordered_json;

inline constexpr std::string_view kProfileFormat = "kmr4150-settings 1";

// A profile is a few kB. Beyond these limits a file is refused before it costs memory, stack
// or time: its size before it is parsed, its nesting and an object's keys while it is.
inline constexpr std::size_t kMaxProfileBytes = 1 << 20;
inline constexpr int kMaxProfileDepth = 32;
inline constexpr std::size_t kMaxProfileObjectKeys = 1000;
// Problems listed beyond this are counted in one last line.
inline constexpr std::size_t kMaxProblems = 50;

struct ProfileEntry {
  const Setting* setting = nullptr;
  Value value;
};

struct Profile {
  std::vector<ProfileEntry> entries;  // in the file's order
};

struct ParsedProfile {
  Profile profile;
  std::vector<std::string> problems;  // one per fault, each naming its key; empty when valid
};

// Checks every key and value on its own; what depends on the board is checked when applying.
ParsedProfile ParseProfile(const Json& document);

// The same from a file's text, which must be JSON and name no key twice in an object. Every
// problem names its key; keys and values in it are escaped and cut as ShownText does.
ParsedProfile ParseProfileText(const std::string& text);

// A profile of every setting in catalogue order, with the board's facts.
Json MakeProfile(const std::vector<ProfileEntry>& settings, const BoardFacts& facts);

// The value as a profile holds it; a code outside its list stays a number.
Json ToJson(const Setting& setting, const Value& value);

}  // namespace kmr4150::settings
