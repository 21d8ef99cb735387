// One value that kmr4150-status reports, and how each of its forms shows it: where it goes in
// the JSON document and the text, which Prometheus metric it fills, and how the pages word it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "Readings.h"
#include "Setting.h"

namespace kmr4150::status {

enum class ReadingKind {
  kText,     // a version or an identity: a label of kmr4150_board_info
  kState,    // a code, worded by a list of states
  kMeasure,  // a number in the board's unit
};

// A part of the report: an object of the JSON document, a heading of the text.
struct Section {
  std::string_view key;
  std::string_view title;
};

// A Prometheus metric that one or more readings fill; every one is a gauge.
struct Family {
  std::string_view name;
  std::string_view help;
  // The label that tells the family's readings apart, or that names the states of a state set.
  std::string_view labelName = {};
};

struct ReadingSpec {
  ReadingKind kind;
  const Section* section;
  // In its JSON section; a text's label in kmr4150_board_info.
  std::string_view key;
  // In the text form.
  std::string_view title;
  // The settings-catalogue key it is read through, for a value that is a setting.
  std::string_view setting = {};
  // For a state or a measure.
  const Family* family = nullptr;
  // This reading's value of family->labelName.
  std::string_view labelValue = {};
  // A state: its texts, and whether the metric is a state set (one series per state, 1 for the
  // board's) or one series holding the code (two states, 1 being on, enabled or high).
  std::span<const settings::Choice> states = {};
  bool stateSet = false;
  std::string_view undefinedText = settings::kUndefinedText;
  // A measure: the board's units in one base unit (1000 millivolts a volt).
  std::int32_t perBaseUnit = 1;
  // A measure or a numeric text as the pages show it; without it, the bare number.
  std::string (*text)(std::int32_t) = nullptr;
  std::string_view failedText = settings::kFailedReadText;
};

// A reading's value: the number or text the board reported, nothing when its call failed.
struct Reading {
  const ReadingSpec* spec;
  std::variant<std::monostate, std::int32_t, std::string> value;

  bool Failed() const { return std::holds_alternative<std::monostate>(value); }
  // The code or number the board reported; only for a reading that did not fail and is no text.
  std::int32_t Code() const { return std::get<std::int32_t>(value); }
};

// As the pages show it: "12.3 V", "Charge Now.", "PX318M07", "?" for a failed reading.
std::string ReadingText(const Reading& reading);

// A measure in its base unit: 12.345 for 12345 millivolts.
double BaseValue(const Reading& reading);

}  // namespace kmr4150::status
