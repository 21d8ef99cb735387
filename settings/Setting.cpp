/*
 * Turns a setting's description into the texts a user sees and checks values against it, mostly
 * branching on the setting's kind. Choices are looked up by code or name in the setting's own
 * table, numbers by their range. Problem builds its general message from DisplayValue, which shows
 * the value given, and Expectation, which tells what would be accepted. Nothing here calls the
 * board or keeps state between calls.
 */
#include "Setting.h"

#include <algorithm>

#include "DottedAddress.h"
#include "ShownText.h"
#include "Utf8.h"

namespace kmr4150::settings {

std::vector<std::string> ListItems(const Setting& setting) {
  std::vector<std::string> items;
  if (setting.kind == SettingKind::kChoice) {
    for (const Choice& choice : setting.choices) items.emplace_back(choice.item);
  } else if (setting.kind == SettingKind::kNumber) {
    // Both ends are included, and item 0 is min, which CodeForIndex relies on.
    for (std::int32_t number = setting.min; number <= setting.max; ++number) {
      items.push_back(std::to_string(number));
    }
  }
  return items;
}

std::int32_t CodeForIndex(const Setting& setting, int index) {
  // Undoes the numbering of ListItems: with min 10, index 2 means 12.
  if (setting.kind == SettingKind::kNumber) return setting.min + index;
  if (index >= 0 && static_cast<std::size_t>(index) < setting.choices.size()) {
    return setting.choices[static_cast<std::size_t>(index)].code;
  }
  // An index outside the choices, such as -1, gives codeWithoutSelection if the setting has one,
  // else the index itself.
  return setting.codeWithoutSelection.value_or(index);
}

const Choice* FindCode(const Setting& setting, std::int32_t code) {
  const auto it = std::ranges::find(setting.choices, code, &Choice::code);
  return it == setting.choices.end() ? nullptr : &*it;
}

const Choice* FindName(const Setting& setting, std::string_view name) {
  const auto it = std::ranges::find(setting.choices, name, &Choice::name);
  return it == setting.choices.end() ? nullptr : &*it;
}

std::string Expectation(const Setting& setting) {
  switch (setting.kind) {
    case SettingKind::kChoice: {
      std::string names;
      for (const Choice& choice : setting.choices) {
        // The first name gets the lead-in and later ones a comma, as in "one of enable, disable".
        names += names.empty() ? "one of " : ", ";
        names += choice.name;
      }
      return names;
    }
    case SettingKind::kNumber:
      return "a whole number from " + std::to_string(setting.min) + " to " +
             std::to_string(setting.max);
    case SettingKind::kText:
      return "a text of at most " + std::to_string(setting.maxBytes) + " bytes";
    case SettingKind::kAddress:
      return "an address such as 10.1.2.3";
  }
  return {};
}

std::optional<std::string> Problem(const Setting& setting, const Value& value) {
  // A value of the wrong type leaves its pointer null and so counts as invalid instead of
  // throwing.
  const auto* number = std::get_if<std::int32_t>(&value);
  const auto* text = std::get_if<std::string>(&value);
  bool valid = false;
  switch (setting.kind) {
    case SettingKind::kChoice:
      valid = number != nullptr && FindCode(setting, *number) != nullptr;
      break;
    case SettingKind::kNumber:
      valid = number != nullptr && *number >= setting.min && *number <= setting.max;
      break;
    case SettingKind::kText:
      // The text checks return their own reasons, since the general message at the end speaks only
      // of length.
      if (text != nullptr && text->find('\0') != std::string::npos) {
        return std::string("holds a NUL character");
      }
      // A profile is JSON, whose texts are UTF-8: a board's text of other bytes has no form there.
      if (text != nullptr && !IsUtf8(*text)) return std::string("holds bytes that are not UTF-8");
      if (text != nullptr && text->size() > setting.maxBytes) {
        return "too long: " + std::to_string(text->size()) + " bytes, at most " +
               std::to_string(setting.maxBytes);
      }
      valid = text != nullptr;
      break;
    case SettingKind::kAddress:
      valid = text != nullptr && IsCanonicalAddress(*text);
      break;
  }
  if (valid) return std::nullopt;
  return DisplayValue(setting, value) + " is not " + Expectation(setting);
}

std::string DisplayValue(const Setting& setting, const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return '"' + ShownText(*text) + '"';
  const std::int32_t number = std::get<std::int32_t>(value);
  if (setting.kind == SettingKind::kChoice) {
    // A code without a choice falls through and is shown as its number, so Problem can still name
    // it.
    if (const Choice* choice = FindCode(setting, number)) return std::string(choice->name);
  }
  return std::to_string(number);
}

}  // namespace kmr4150::settings
