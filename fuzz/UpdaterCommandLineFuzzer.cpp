// Arbitrary command lines (arguments separated by zero bytes) through the updater's parser,
// and arbitrary outcomes through its failure report: every result is either options or an
// error text, and every report names something and the MCU's state.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mcu_update_cli/CommandLine.h"
#include "mcu_update_cli/FailureReport.h"
#include "mcu_update_cli/McuStanding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kmr4150::updater;
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const ParsedCommandLine parsed = ParseCommandLine(argv);
  if (parsed.options.has_value() == !parsed.error.empty()) std::abort();
  // An update needs its image; --info may have one; --history and --restart take none.
  if (parsed.options && !parsed.options->showHelp && !parsed.options->showVersion &&
      !parsed.options->showInfo && !parsed.options->showHistory && !parsed.options->restart &&
      parsed.options->imagePath.empty()) {
    std::abort();
  }

  if (size >= 6) {
    UpdateOutcome outcome;
    outcome.failedStep = static_cast<UpdateStep>(data[0] % 8);
    outcome.interrupted = (data[1] & 1) != 0;
    std::int32_t code = 0;
    std::memcpy(&code, data + 2, sizeof code);
    outcome.code = code;
    outcome.systemError = data[1] >> 1;
    if ((data[0] & 0x80) != 0) outcome.failedBlock = data[1];
    if ((data[0] & 0x40) != 0) outcome.hangUpError = data[1] >> 2;
    outcome.blocksTotal = data[1];
    outcome.blocksWritten = data[1] / 2;
    if (FailureMessage(outcome, {"image.bin", "/dev/ttyS4", 524288}).empty()) std::abort();
    const int exit = ExitCodeFor(outcome);
    if (exit < 3 || (exit > 10 && exit != 130)) std::abort();
    if (StandingAfter(outcome).description.empty()) std::abort();
  }
  return 0;
}
