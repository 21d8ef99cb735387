#include "mcu_update_cli/UpdaterApp.h"

#include "ProjectVersion.h"
#include "files/RegularFileRead.h"
#include "mcu_update_cli/CommandLine.h"
#include "mcu_update_cli/ExitStatus.h"
#include "mcu_update_cli/FailureReport.h"
#include "mcu_update_cli/HistoryListing.h"
#include "mcu_update_cli/ImageDigest.h"
#include "mcu_update_cli/ImageTrust.h"
#include "mcu_update_cli/McuText.h"
#include "mcu_update_cli/PhaseLog.h"
#include "mcu_update_cli/ProgressBar.h"
#include "mcu_update_cli/RunsImageProof.h"
#include "mcu_update_cli/Sha256.h"
#include "mcu_update_cli/UpdateDriver.h"
#include "mcu_update_cli/UpdateRecording.h"
#include "mcu_update_cli/UpdateReport.h"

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

ReportedImage ImageOf(const std::string& path, const UpdateOutcome& outcome) {
  ReportedImage image{path, outcome.imageSize, std::nullopt, outcome.imageVersion};
  if (const std::optional<ImageDigest> digest = DigestOfImage(path)) {
    image.size = digest->size;
    image.sha256 = digest->sha256;
  }
  return image;
}

// The bytes an image's signature is checked over and its digest taken from: read here until the
// image is loaded once for all.
std::optional<std::vector<std::uint8_t>> ImageBytes(const std::string& path) {
  const files::FileRead file = files::ReadRegularFile(path, mcu::UpdateLibrary::kLargestFlash);
  if (!file.Read()) return std::nullopt;
  return std::vector<std::uint8_t>(file.content.begin(), file.content.end());
}

std::string Sha256Of(std::span<const std::uint8_t> bytes) {
  Sha256 hash;
  hash.Add(bytes);
  return hash.HexDigest();
}

class Updater {
 public:
  Updater(const UpdaterOptions& options, const UpdaterStreams& streams,
          const UpdaterEnvironment& environment)
      : options_(options),
        streams_(streams),
        environment_(environment),
        library_({.devicePath = options.devicePath ? options.devicePath : environment.defaultDevice,
                  .clock = environment.clock,
                  .flashSize = options.flashSize}) {}

  int Update(const std::atomic<bool>& stopRequested);
  int ShowInfo();
  int ShowHistory();

 private:
  UpdateSubject Subject() const {
    return {options_.imagePath, library_.DevicePath(), options_.flashSize};
  }
  // Checks the loaded image's signature and the vehicle's records, before the MCU is touched:
  // the refusal, or none when the update may go on.
  std::optional<ReportResult> CheckBeforeTheMcu(AttemptFacts& attempt) const;
  // Puts the attempt into the history, the record and the journal; false when they could not
  // be written, which has been said.
  bool Record(AttemptFacts& attempt) const;
  // Says `message` on the stream it belongs to and returns `status`.
  ExitCode Say(ExitCode status, const std::string& message) const;

  const UpdaterOptions& options_;
  const UpdaterStreams& streams_;
  const UpdaterEnvironment& environment_;
  mcu::UpdateLibrary library_;
  history::StateFolder state_{history::ChooseStateFolder(
      options_.stateFolder, environment_.stateDirectoryVariable
                                ? environment_.stateDirectoryVariable->c_str()
                                : nullptr)};
};

ExitCode Updater::Say(ExitCode status, const std::string& message) const {
  if (status != kExitSuccess) {
    streams_.err << kProgramName << ": " << message << '\n';
  } else if (!options_.quiet) {
    // With --json standard output holds the report alone.
    (options_.json ? streams_.err : streams_.out) << message << '\n';
  }
  return status;
}

std::optional<ReportResult> Updater::CheckBeforeTheMcu(AttemptFacts& attempt) const {
  const std::optional<std::vector<std::uint8_t>> bytes = ImageBytes(options_.imagePath);
  if (!bytes) {
    return ReportResult{kExitBadImage,
                        "cannot read " + options_.imagePath + " again; the MCU was not touched"};
  }
  attempt.image.sha256 = Sha256Of(*bytes);
  const ImageTrust trust = CheckImageTrust(*bytes, options_.imagePath,
                                           {options_.keyFolder.value_or(environment_.keyFolder),
                                            options_.publicKeyPaths, options_.signaturePath});
  if (trust.status != kExitSuccess) return ReportResult{trust.status, trust.message};
  attempt.signerKeyId = trust.signerKeyId;
  attempt.trustedComment = trust.trustedComment;
  if (!trust.message.empty() && !options_.quiet) {
    streams_.err << kProgramName << ": warning: " << trust.message << '\n';
  }
  if (const auto problem = state_.Prepare()) {
    return ReportResult{kExitStateUnusable, *problem + "; the MCU was not touched"};
  }
  return std::nullopt;
}

bool Updater::Record(AttemptFacts& attempt) const {
  attempt.time =
      std::chrono::duration_cast<std::chrono::seconds>(environment_.wallNow().time_since_epoch())
          .count();
  const history::Json entry = HistoryEntryOf(attempt);
  environment_.journal(JournalFields(entry));
  const auto problem = state_.RecordAttempt(entry, RecordChangeOf(attempt), [this] {
    streams_.err << kProgramName << ": waiting for " << state_.LockPath()
                 << ": another updater is recording its attempt\n";
  });
  if (problem)
    streams_.err << kProgramName << ": the attempt is not recorded: " << *problem << '\n';
  return !problem;
}

int Updater::Update(const std::atomic<bool>& stopRequested) {
  ProgressBar bar(streams_.err, streams_.errIsTerminal);
  SilentProgress silent;
  PhaseLog phases(options_.quiet ? static_cast<ProgressSink&>(silent) : bar, environment_.now);
  AttemptFacts attempt;
  attempt.device = library_.DevicePath();
  attempt.image.path = options_.imagePath;
  std::optional<ReportResult> refusal;
  UpdateDriver driver(library_, phases,
                      {.retries = options_.retries,
                       .askMcu = options_.json,
                       .askMcuWhenFinished = true,
                       .mayConnect =
                           [&] {
                             refusal = CheckBeforeTheMcu(attempt);
                             return !refusal;
                           }},
                      stopRequested);
  attempt.outcome = driver.Run(options_.imagePath);
  attempt.image.size = attempt.outcome.imageSize;
  attempt.image.version = attempt.outcome.imageVersion;
  attempt.result = refusal ? *refusal
                           : ReportResult{ExitCodeFor(attempt.outcome),
                                          attempt.outcome.succeeded
                                              ? "MCU firmware updated from " + options_.imagePath
                                              : FailureMessage(attempt.outcome, Subject())};
  // A refused state cannot take the attempt; any other refusal or failure is recorded too.
  ReportResult result = attempt.result;
  if (result.status != kExitStateUnusable) {
    result.recorded = Record(attempt);
    if (!*result.recorded && result.status == kExitSuccess) {
      result = {kExitStateUnusable,
                "MCU firmware updated from " + options_.imagePath +
                    ", but the update is not recorded on this vehicle",
                false};
    }
  } else {
    result.recorded = false;
  }
  Say(result.status, result.message);
  if (options_.json) {
    ReportedImage image = ImageOf(options_.imagePath, attempt.outcome);
    image.signerKeyId = attempt.signerKeyId;
    image.trustedComment = attempt.trustedComment;
    streams_.out << UpdateReport(attempt.outcome, phases.Phases(), library_.DevicePath(), image,
                                 result);
  }
  return result.status;
}

int Updater::ShowHistory() {
  const history::HistoryRead history = state_.History();
  const history::RecordRead record = state_.Record();
  ReportResult result{kExitSuccess, "the update history of " + state_.Path()};
  if (history.status == history::HistoryRead::Status::kDamaged) {
    result = {kExitStateUnusable,
              "the update history " + state_.HistoryPath() + " " + history.reason};
  }
  if (options_.json) {
    streams_.out << HistoryReport(state_.Path(), history, record, result);
  } else if (result.status == kExitSuccess) {
    streams_.out << HistoryText(history, record);
  }
  return result.status == kExitSuccess ? kExitSuccess : Say(result.status, result.message);
}

int Updater::ShowInfo() {
  const std::string device = library_.DevicePath();
  std::optional<ReportedImage> image;
  std::optional<mcu::McuInformation> information;
  const auto report = [&](ExitCode status, const std::string& message) {
    std::optional<RunsImageAnswer> runs;
    if (image && information) {
      runs = ProveRunsImage({image->sha256, image->version}, *information, state_.Record());
    }
    if (options_.json) {
      streams_.out << InfoReport(device, information, image, runs, {status, message});
    } else if (status == kExitSuccess) {
      streams_.out << "Device: " << device << '\n';
      PrintMcuInformation(*information, streams_.out);
      if (image) {
        streams_.out << "Image: " << image->path << ", version "
                     << (image->version ? Printable(*image->version) : "(none)") << '\n'
                     << "Runs the image: " << NameOf(runs->answer) << " (" << runs->reason << ")\n";
      }
    }
    return status == kExitSuccess ? kExitSuccess : Say(status, message);
  };

  if (!options_.imagePath.empty()) {
    SilentProgress silent;
    const std::atomic<bool> neverStopped{false};
    UpdateDriver loader(library_, silent, {}, neverStopped);
    const UpdateOutcome loaded = loader.Load(options_.imagePath);
    image = ImageOf(options_.imagePath, loaded);
    const auto bytes = ImageBytes(options_.imagePath);
    image->sha256 = bytes ? std::optional(Sha256Of(*bytes)) : std::nullopt;
    if (!loaded.succeeded) return report(ExitCodeFor(loaded), FailureMessage(loaded, Subject()));
  }
  UpdateOutcome connect;
  connect.failedStep = UpdateStep::kConnect;
  connect.code = library_.Connect();
  if (connect.code != kMcuConnected) {
    connect.systemError = library_.LastOpenError();
    return report(kExitNoConnection, FailureMessage(connect, Subject()));
  }
  information = library_.QueryMcuInformation();
  const std::optional<int> hangUp = library_.HangUpError();
  library_.Disconnect();
  if (hangUp)
    return report(kExitLineHungUp, "the MCU on " + device + " is gone: " + HangUpText(*hangUp));
  if (information->modeResult != 1) {
    return report(kExitNoConnection, "the MCU on " + device + " does not answer");
  }
  return report(kExitSuccess, "the MCU on " + device + " answered");
}

}  // namespace

int RunUpdater(std::span<const char* const> arguments, const UpdaterStreams& streams,
               const std::atomic<bool>& stopRequested, const UpdaterEnvironment& environment) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.options) {
    streams.err << kProgramName << ": " << parsed.error << '\n' << UsageText();
    if (parsed.jsonRequested) streams.out << RefusalReport({kExitUsage, parsed.error});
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
  Updater updater(options, streams, environment);
  if (options.showHistory) return updater.ShowHistory();
  return options.showInfo ? updater.ShowInfo() : updater.Update(stopRequested);
}

}  // namespace kmr4150::updater
