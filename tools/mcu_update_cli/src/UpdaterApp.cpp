#include "mcu_update_cli/UpdaterApp.h"

#include <cstdio>

#include "LibraryOverrides.h"
#include "mcu_update_cli/CommandLine.h"
#include "mcu_update_cli/FailureReport.h"
#include "mcu_update_cli/ProgressBar.h"
#include "mcu_update_cli/UpdateDriver.h"

namespace kmr4150::updater {
namespace {

constexpr const char* kProgramName = "kmr4150-mcu-update";
constexpr std::uint32_t kFirstBlockAddress = 0x08010000;
constexpr std::uint32_t kBlockLength = 1024;

std::string BlockText(std::uint32_t block) {
  char text[64];
  std::snprintf(text, sizeof text, " (block %u at 0x%08X)", static_cast<unsigned>(block),
                static_cast<unsigned>(kFirstBlockAddress + block * kBlockLength));
  return text;
}

}  // namespace

int RunUpdater(std::span<const char* const> arguments, std::ostream& out, std::ostream& err,
               bool outIsTerminal) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.options) {
    err << kProgramName << ": " << parsed.error << '\n' << UsageText();
    return kExitUsage;
  }
  const UpdaterOptions& options = *parsed.options;
  if (options.showHelp) {
    out << UsageText();
    return kExitSuccess;
  }
  if (!options.devicePath.empty()) mcu::OverrideSerialDevicePath(options.devicePath);

  ProgressBar progress(out, outIsTerminal);
  UpdateDriver driver(progress, options.retries);
  const UpdateOutcome outcome = driver.Run(options.imagePath);
  if (outcome.succeeded) {
    out << "MCU firmware updated from " << options.imagePath << '\n';
    return kExitSuccess;
  }
  err << kProgramName << ": " << Describe(outcome.failedStep)
      << " failed: " << FailureMessage(outcome.failedStep, outcome.code)
      << (outcome.failedBlock ? BlockText(*outcome.failedBlock) : "");
  if (outcome.failedStep == UpdateStep::kConnect) err << " [" << mcu::SerialDevicePath() << "]";
  err << " (code " << outcome.code << ")\n";
  return ExitCodeFor(outcome.failedStep);
}

}  // namespace kmr4150::updater
