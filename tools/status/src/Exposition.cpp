#include "status_cli/Exposition.h"

#include <charconv>

namespace kmr4150::status {
namespace {

// Backslash and line feed escaped, and in a label value the double quote too.
std::string Escaped(std::string_view text, bool quote) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '"' && quote) {
      escaped += "\\\"";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The shortest text that reads back as the same value: 12.345, 26, -0.5. Every value here is
// a finite one.
std::string ValueText(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

}  // namespace

std::string ExpositionText(std::span<const Gauge> gauges) {
  std::string text;
  for (const Gauge& gauge : gauges) {
    const std::string name(gauge.name);
    text += "# HELP " + name + " " + Escaped(gauge.help, false) + "\n";
    text += "# TYPE " + name + " gauge\n";
    for (const Sample& sample : gauge.samples) {
      text += name;
      for (std::size_t i = 0; i < sample.labels.size(); ++i) {
        text += i == 0 ? "{" : ",";
        text += std::string(sample.labels[i].name) + "=\"" + Escaped(sample.labels[i].value, true) +
                "\"";
      }
      if (!sample.labels.empty()) text += "}";
      text += " " + ValueText(sample.value) + "\n";
    }
  }
  return text;
}

}  // namespace kmr4150::status
