// The Prometheus text exposition format (version 0.0.4), as node-exporter's textfile collector
// reads it: for each metric a HELP line, a TYPE line and its samples, one a line.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kmr4150::status {

struct Label {
  std::string_view name;
  std::string value;  // UTF-8
};

struct Sample {
  std::vector<Label> labels;
  double value = 0;
};

// Every metric here is a gauge: each run reports what the board holds now.
struct Gauge {
  std::string_view name;
  std::string_view help;
  std::vector<Sample> samples;
};

// Label values and HELP texts escaped as the format wants them; a label value is UTF-8.
std::string ExpositionText(std::span<const Gauge> gauges);

}  // namespace kmr4150::status
