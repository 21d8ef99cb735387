#include "mcu_update_cli/UpdaterApp.h"

#include <cstdio>

#include "SerialDevicePath.h"
#include "mcu_update_cli/CommandLine.h"
#include "mcu_update_cli/FailureReport.h"
#include "mcu_update_cli/ProgressBar.h"
#include "mcu_update_cli/UpdateDriver.h"

namespace kmr::updater {
namespace {

constexpr const char* kProgramName = "kmr4150-mcu-update";
constexpr std::uint32_t kFirstBlockAddress = 0x08010000;
constexpr std::uint32_t kBlockLength = 1024;

std::string blockText(std::uint32_t block) {
  char text[64];
  std::snprintf(text, sizeof text, " (block %u at 0x%08X)", static_cast<unsigned>(block),
                static_cast<unsigned>(kFirstBlockAddress + block * kBlockLength));
  return text;
}

}  // namespace

int runUpdater(std::span<const char* const> arguments, std::ostream& out, std::ostream& err,
               bool outIsTerminal) {
  const ParsedCommandLine parsed = parseCommandLine(arguments);
  if (!parsed.options) {
    err << kProgramName << ": " << parsed.error << '\n' << usageText();
    return kExitUsage;
  }
  const UpdaterOptions& options = *parsed.options;
  if (options.showHelp) {
    out << usageText();
    return kExitSuccess;
  }
  if (!options.devicePath.empty()) mcu::OverrideSerialDevicePath(options.devicePath);

  ProgressBar progress(out, outIsTerminal);
  UpdateDriver driver(progress, options.retries);
  const UpdateOutcome outcome = driver.run(options.imagePath);
  if (outcome.succeeded) {
    out << "MCU firmware updated from " << options.imagePath << '\n';
    return kExitSuccess;
  }
  err << kProgramName << ": " << describe(outcome.failedStep)
      << " failed: " << failureMessage(outcome.failedStep, outcome.code)
      << (outcome.failedBlock ? blockText(*outcome.failedBlock) : "");
  if (outcome.failedStep == UpdateStep::Connect) err << " [" << mcu::SerialDevicePath() << "]";
  err << " (code " << outcome.code << ")\n";
  return exitCodeFor(outcome.failedStep);
}

}  // namespace kmr::updater
