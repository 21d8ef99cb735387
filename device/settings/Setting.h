// One setting of the board as the setup pages and settings profiles know it: its name in a
// profile, the values it takes and how a page's choice list maps to what the device is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kmr4150::settings {

// One item of a choice list, or one state of a reading (Readings.h).
struct Choice {
  std::string_view item;  // as the page lists or shows it (UTF-8)
  std::string_view name;  // as a profile or a monitoring system names it
  std::int32_t code;      // as the device takes and reports it
};

enum class SettingKind {
  kChoice,   // one of a list of items
  kNumber,   // an integer in min..max; a page lists one item per value
  kText,     // a text of at most maxBytes bytes
  kAddress,  // an IPv4 address as dotted decimal text, such as 10.1.2.3
};

// A device value: the code or number of a choice or number setting, the text of a text setting.
using Value = std::variant<std::int32_t, std::string>;

struct Setting {
  std::string_view key;
  SettingKind kind = SettingKind::kChoice;
  std::span<const Choice> choices = {};
  // The item a page selects when it fills its list.
  int initialIndex = 0;
  // What a page sends for an index outside its list (no selection); without it the index
  // itself is sent.
  std::optional<std::int32_t> codeWithoutSelection = std::nullopt;
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::size_t maxBytes = 0;
};

// The items a page lists, in order: the choices' items, or the decimal text of every number.
std::vector<std::string> ListItems(const Setting& setting);

// What a page sends for the selected index (-1 without a selection).
std::int32_t CodeForIndex(const Setting& setting, int index);

const Choice* FindCode(const Setting& setting, std::int32_t code);
const Choice* FindName(const Setting& setting, std::string_view name);

// What a setting takes, for messages: "one of disable, enable", "a whole number from 3 to 255".
std::string Expectation(const Setting& setting);

// Why value cannot be set (without the key), or nullopt when it can.
std::optional<std::string> Problem(const Setting& setting, const Value& value);

// The value as a profile writes it, for messages: a choice's name, a number, a quoted text
// (escaped and cut as ShownText does). A code outside the list shows as its number.
std::string DisplayValue(const Setting& setting, const Value& value);

}  // namespace kmr4150::settings
