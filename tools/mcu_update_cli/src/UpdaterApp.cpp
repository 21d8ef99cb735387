#include "mcu_update_cli/UpdaterApp.h"

#include "LibraryOverrides.h"
#include "ProjectVersion.h"
#include "UpdateLibrary.h"
#include "mcu_update_cli/CommandLine.h"
#include "mcu_update_cli/FailureReport.h"
#include "mcu_update_cli/McuInfo.h"
#include "mcu_update_cli/ProgressBar.h"
#include "mcu_update_cli/UpdateDriver.h"

namespace kmr4150::updater {
namespace {

constexpr const char* kProgramName = "kmr4150-mcu-update";

// --quiet: the failure report alone.
class SilentProgress final : public ProgressSink {
 public:
  void StepStarted(UpdateStep) override {}
  void PassProgressed(UpdateStep, const PassProgress&) override {}
  void BlockRetried(UpdateStep, std::uint32_t, int, int) override {}
  void StepFinished(UpdateStep) override {}
  void StepFailed(UpdateStep) override {}
};

int ShowInfo(const UpdaterStreams& streams) {
  mcu::UpdateLibrary& library = mcu::TheUpdateLibrary();
  const std::string device = mcu::SerialDevicePath();
  UpdateOutcome connect;
  connect.failedStep = UpdateStep::kConnect;
  connect.code = library.Connect();
  if (connect.code != kMcuConnected) {
    connect.systemError = library.Link().LastOpenError();
    streams.err << kProgramName << ": " << FailureMessage(connect, {{}, device, 0}) << '\n';
    return kExitNoConnection;
  }
  streams.out << "Device: " << device << '\n';
  const bool answered = PrintMcuInfo(library.Commands(), streams.out);
  library.Disconnect();
  if (!answered) {
    streams.err << kProgramName << ": the MCU on " << device << " does not answer\n";
    return kExitNoConnection;
  }
  return kExitSuccess;
}

}  // namespace

int RunUpdater(std::span<const char* const> arguments, const UpdaterStreams& streams,
               const std::atomic<bool>& stopRequested) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.options) {
    streams.err << kProgramName << ": " << parsed.error << '\n' << UsageText();
    return kExitUsage;
  }
  const UpdaterOptions& options = *parsed.options;
  if (options.showHelp) {
    streams.out << UsageText();
    return kExitSuccess;
  }
  if (options.showVersion) {
    streams.out << VersionLine(kProgramName);
    return kExitSuccess;
  }
  if (!options.devicePath.empty()) mcu::OverrideSerialDevicePath(options.devicePath);
  if (options.showInfo) return ShowInfo(streams);

  ProgressBar bar(streams.err, streams.errIsTerminal);
  SilentProgress silent;
  UpdateDriver driver(options.quiet ? static_cast<ProgressSink&>(silent) : bar, options.retries,
                      options.flashSize, stopRequested);
  const UpdateOutcome outcome = driver.Run(options.imagePath);
  if (outcome.succeeded) {
    if (!options.quiet) streams.out << "MCU firmware updated from " << options.imagePath << '\n';
    return kExitSuccess;
  }
  const UpdateSubject subject{options.imagePath, mcu::SerialDevicePath(), options.flashSize};
  streams.err << kProgramName << ": " << FailureMessage(outcome, subject) << '\n';
  return ExitCodeFor(outcome);
}

}  // namespace kmr4150::updater
