// Arbitrary command lines (arguments separated by zero bytes) through the updater's parser,
// and arbitrary outcomes through its failure report and the verdict of --verify: every result is
// either options or an error text, and every report names something and the MCU's state.

#include <signal.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mcu_update_cli/CommandLine.h"
#include "mcu_update_cli/FailureReport.h"
#include "mcu_update_cli/McuStanding.h"
#include "mcu_update_cli/ReadBackVerdict.h"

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
  // --help and --version end the parse where they stand, so what came before them is not
  // checked; every other command line is whole.
  const bool checked =
      parsed.options && !parsed.options->showHelp && !parsed.options->showVersion;
  // An update needs its image; --info may have one; --history and --restart take none.
  if (checked && !parsed.options->showInfo && !parsed.options->showHistory &&
      !parsed.options->restart && parsed.options->imagePath.empty()) {
    std::abort();
  }
  // --verify compares with its image and does nothing else.
  if (checked && parsed.options->verify &&
      (parsed.options->imagePath.empty() || parsed.options->showInfo ||
       parsed.options->showHistory || parsed.options->restart)) {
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

    ReadBackOutcome readBack;
    readBack.connectCode = (data[0] & 1) != 0 ? kMcuConnected : code;
    if ((data[0] & 2) != 0) {
      readBack.mcuBefore = kmr4150::mcu::McuInformation{.mode = {data[1] & 1, 1}};
    }
    if ((data[0] & 4) != 0) {
      const bool answered = (data[5] & 1) != 0;
      readBack.mcuAfter = kmr4150::mcu::McuInformation{
          .mode = {answered ? std::optional<std::int32_t>(data[4]) : std::nullopt, data[5] & 1}};
    }
    readBack.switched = (data[0] & 8) != 0;
    readBack.switchCode = (data[0] & 0x10) != 0 ? code : kMcuEntered;
    readBack.blocksTotal = data[2];
    readBack.blocksCompared = std::min(data[2], data[3]);
    readBack.blocksDiffering = std::min(readBack.blocksCompared, std::uint32_t{data[4]});
    if (readBack.blocksDiffering > 0) readBack.firstDifferingAddress = 0x08010000;
    if ((data[0] & 0x20) != 0) readBack.failedAddress = 0x08010000;
    readBack.stopSignal = (data[1] & 2) != 0 ? SIGTERM : 0;
    if ((data[1] & 4) != 0) readBack.restartCode = data[5];
    if ((data[0] & 0x40) != 0 && readBack.mcuBefore) readBack.hangUpError = data[1] >> 3;
    const ReportResult verdict = ReadBackVerdict(readBack, {"image.bin", "/dev/ttyS4", 524288});
    if (verdict.message.empty() || StandingAfterReadBack(readBack).description.empty()) {
      std::abort();
    }
    // A match only for a whole comparison without a difference, a difference only with one.
    if ((verdict.status == kExitSuccess && !readBack.Matches()) ||
        (verdict.status == kExitReadBackDiffers && (!readBack.Compared() || readBack.Matches()))) {
      std::abort();
    }
  }
  return 0;
}
