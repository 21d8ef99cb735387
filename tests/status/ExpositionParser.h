// A reader of the Prometheus text exposition format (0.0.4) as strict as Prometheus' own: it
// says why a text is not one, so a test can hold our metrics to the format.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kmr4150::status::test {

using Labels = std::map<std::string, std::string>;

struct ParsedSample {
  Labels labels;  // unescaped
  double value = 0;
};

struct ParsedFamily {
  std::optional<std::string> help;  // unescaped
  std::optional<std::string> type;
  std::vector<ParsedSample> samples;
};

struct Exposition {
  std::vector<std::string> names;  // in order of appearance
  std::map<std::string, ParsedFamily> families;

  // The value of the series name{labels}, if there is one.
  std::optional<double> Value(const std::string& name, const Labels& labels = {}) const;
};

// The metrics of text, or why text breaks the format.
std::variant<Exposition, std::string> ParseExposition(std::string_view text);

}  // namespace kmr4150::status::test
