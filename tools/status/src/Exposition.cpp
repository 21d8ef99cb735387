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
  // Appended piece by piece: GCC 12 takes `"literal" + string` for an overlapping copy when
  // optimising (-Wrestrict).
  std::string text;
  for (const Gauge& gauge : gauges) {
    text.append("# HELP ").append(gauge.name).append(" ").append(Escaped(gauge.help, false));
    text.append("\n# TYPE ").append(gauge.name).append(" gauge\n");
    for (const Sample& sample : gauge.samples) {
      text.append(gauge.name);
      for (std::size_t i = 0; i < sample.labels.size(); ++i) {
        text.append(i == 0 ? "{" : ",").append(sample.labels[i].name).append("=\"");
        text.append(Escaped(sample.labels[i].value, true)).append("\"");
      }
      if (!sample.labels.empty()) text.append("}");
      text.append(" ").append(ValueText(sample.value)).append("\n");
    }
  }
  return text;
}

}  // namespace kmr4150::status
