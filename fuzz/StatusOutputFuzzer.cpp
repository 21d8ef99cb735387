// Arbitrary command lines (arguments separated by zero bytes) through kmr4150-status' parser,
// and arbitrary text as a label value and a HELP text of its metrics: every command line is
// either one or a reason, and the metrics read back, through the tests' reader of the format,
// as the very text given. Bytes from 0x80 on become '?', since a label value is UTF-8 by the
// time it is written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExpositionParser.h"
#include "status_cli/CommandLine.h"
#include "status_cli/Exposition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kmr4150::status;
  std::vector<std::string> arguments(1);
  std::string ascii;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
    ascii += data[i] < 0x80 ? static_cast<char>(data[i]) : '?';
  }
  const auto parsed = ParseCommandLine(arguments);
  if (const auto* line = std::get_if<CommandLine>(&parsed)) {
    // A file is written only when it was named right after -o or --output (which may itself
    // be the value of another option, as in --state-dir -o).
    bool named = false;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
      named = named || ((arguments[i] == "-o" || arguments[i] == "--output") &&
                        arguments[i + 1] == line->output);
    }
    if (!line->output.empty() && !named) std::abort();
  } else if (std::get<std::string>(parsed).empty()) {
    std::abort();
  }

  const Gauge gauge{"kmr4150_fuzzed", ascii, {{{{"label", ascii}}, 1}}};
  const auto read = test::ParseExposition(ExpositionText({&gauge, 1}));
  const auto* metrics = std::get_if<test::Exposition>(&read);
  if (metrics == nullptr || metrics->families.at("kmr4150_fuzzed").help != ascii ||
      metrics->Value("kmr4150_fuzzed", {{"label", ascii}}) != 1) {
    std::abort();
  }
  return 0;
}
