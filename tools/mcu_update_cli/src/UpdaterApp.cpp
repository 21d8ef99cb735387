#include "mcu_update_cli/UpdaterApp.h"

#include "ProjectVersion.h"
#include "mcu_update_cli/CommandLine.h"
#include "mcu_update_cli/ExitStatus.h"
#include "mcu_update_cli/FailureReport.h"
#include "mcu_update_cli/FlashReadBack.h"
#include "mcu_update_cli/HistoryListing.h"
#include "mcu_update_cli/ImageTrust.h"
#include "mcu_update_cli/McuRestart.h"
#include "mcu_update_cli/McuText.h"
#include "mcu_update_cli/PhaseLog.h"
#include "mcu_update_cli/ProgressBar.h"
#include "mcu_update_cli/ReadBackRecording.h"
#include "mcu_update_cli/ReadBackVerdict.h"
#include "mcu_update_cli/RunsImageProof.h"
#include "mcu_update_cli/SecurityVersion.h"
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

// The image as it was loaded, whatever became of its file since.
ReportedImage ImageOf(const std::string& path, const UpdateOutcome& outcome) {
  if (!outcome.image) return {path, outcome.imageSize, std::nullopt, std::nullopt};
  return {path, outcome.image->Size(), outcome.image->Sha256(), outcome.image->Version()};
}

// The first words of what the updater says of an update that worked, recorded or not.
std::string UpdatedFrom(const std::string& path) { return "MCU firmware updated from " + path; }

// What the updater says of an update that worked, with what settled a lost answer and a stop
// that was held back.
std::string SuccessMessage(const std::string& path, const UpdateOutcome& outcome,
                           const std::optional<std::string>& olderAllowed) {
  std::string message = UpdatedFrom(path);
  for (const std::string& note : outcome.notes) message += " (" + note + ")";
  if (olderAllowed) message += " (" + *olderAllowed + ")";
  if (outcome.stopHeldBackIn) message += "; " + HeldBackStopText(outcome);
  return message;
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

  int Update(StopRequest& stop);
  int ShowInfo(StopRequest& stop);
  int ShowHistory();
  int Restart();
  int Verify(StopRequest& stop);

 private:
  UpdateSubject Subject() const {
    return {options_.imagePath, library_.DevicePath(), options_.flashSize};
  }
  // Checks the loaded image's signature against the trusted keys and reads the security version
  // its trusted comment names, into `attempt`: a refusal, or success with the warning to give
  // for an image flashed unchecked.
  ImageTrust CheckSignature(const LoadedImage& image, AttemptFacts& attempt) const;
  // Checks the loaded image's signature and the vehicle's records, before the MCU is touched:
  // the refusal, or none when the update may go on.
  std::optional<ReportResult> CheckBeforeTheMcu(const LoadedImage& image,
                                                AttemptFacts& attempt) const;
  // Once the MCU said what it is, before anything may change it: holds the image to the
  // security version the MCU's record keeps and writes the attempt's mark on the record. The
  // refusal, or none when the update may go on; `olderAllowed` says so when --allow-older let
  // an older image through.
  std::optional<ReportResult> MarkBeforeTheErase(const mcu::McuInformation& mcu,
                                                 const LoadedImage& image, AttemptFacts& attempt,
                                                 std::optional<std::string>& olderAllowed) const;
  // Says that another updater holds the state folder's lock.
  void SayWaiting() const;
  // Puts the attempt into the history, the record and the journal; false when they could not
  // be written, which has been said.
  bool Record(AttemptFacts& attempt) const;
  // The same for --verify, of `image` as loaded and checked (`trusted`).
  bool Record(ReadBackFacts& readBack, const LoadedImage* image, const AttemptFacts& trusted) const;
  // Puts `entry` into the journal and the history and applies `change` to the record; false
  // when they could not be written, which has been said. When the record now says that the MCU
  // runs `image`, keeps a copy of it (and of `trusted`'s signature) for a rollback.
  bool Keep(const history::Json& entry, const history::RecordChange& change,
            const LoadedImage* image, const AttemptFacts& trusted) const;
  std::int64_t WallTime() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               environment_.wallNow().time_since_epoch())
        .count();
  }
  // Says `message` on the stream it belongs to and returns `status`.
  ExitCode Say(ExitCode status, const std::string& message) const;
  // Says so when the image's file changed while it was in use: what was loaded is what counts.
  void NoteImageChanged(const UpdateOutcome& outcome) const;

  const UpdaterOptions& options_;
  const UpdaterStreams& streams_;
  const UpdaterEnvironment& environment_;
  mcu::UpdateLibrary library_;
  history::StateFolder state_{
      history::ChooseStateFolder(options_.stateFolder,
                                 environment_.stateDirectoryVariable
                                     ? environment_.stateDirectoryVariable->c_str()
                                     : nullptr),
      environment_.stateLockTimeout, environment_.stateWrite};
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

ImageTrust Updater::CheckSignature(const LoadedImage& image, AttemptFacts& attempt) const {
  ImageTrust trust =
      CheckImageTrust(image.Bytes(), options_.imagePath,
                      {options_.keyFolder.value_or(environment_.keyFolder), options_.publicKeyPaths,
                       options_.signaturePath, options_.requireSignature});
  if (trust.status != kExitSuccess) return trust;
  attempt.signerKeyId = trust.signerKeyId;
  attempt.trustedComment = trust.trustedComment;
  attempt.signatureText = trust.signatureText;
  attempt.signatureUncheckedWhy = trust.uncheckedWhy;
  if (trust.signerKeyId) {
    const auto version = SecurityVersionOf(trust.trustedComment.value_or(""));
    if (const auto* problem = std::get_if<std::string>(&version)) {
      return {
          .status = kExitBadImage,
          .message = "the trusted comment of " + options_.imagePath + "'s signature " + *problem};
    }
    attempt.securityVersion = std::get<std::uint64_t>(version);
  }
  return trust;
}

std::optional<ReportResult> Updater::CheckBeforeTheMcu(const LoadedImage& image,
                                                       AttemptFacts& attempt) const {
  const ImageTrust trust = CheckSignature(image, attempt);
  if (trust.status != kExitSuccess) {
    return ReportResult{trust.status, trust.message + "; the MCU was not touched"};
  }
  if (!trust.message.empty() && !options_.quiet) {
    streams_.err << kProgramName << ": warning: " << trust.message << '\n';
  }
  if (const auto problem = state_.Prepare()) {
    std::string message = *problem + "; the MCU was not touched";
    if (state_.History().status == history::HistoryRead::Status::kDamaged) {
      message += ". " + DamagedHistoryAdvice(state_.HistoryPath());
    }
    return ReportResult{kExitStateUnusable, message};
  }
  return std::nullopt;
}

std::optional<ReportResult> Updater::MarkBeforeTheErase(
    const mcu::McuInformation& mcu, const LoadedImage& image, AttemptFacts& attempt,
    std::optional<std::string>& olderAllowed) const {
  const std::string device = library_.DevicePath();
  if (!mcu.mode.value || !mcu.deviceInfo.value) {
    return ReportResult{kExitNoConnection,
                        "the MCU on " + device +
                            " did not report its device information, whose serial names its "
                            "firmware record; the MCU was not touched"};
  }
  attempt.mcuSerial = RecordSerialOf(mcu);
  if (attempt.mcuSerial.empty()) {
    if (!options_.quiet) {
      streams_.err << kProgramName << ": warning: the MCU on " << device
                   << " reports no serial: it has no firmware record, so nothing holds it to a "
                      "security version and --info cannot prove what it runs\n";
    }
    return std::nullopt;
  }
  const std::string serial = attempt.mcuSerial;
  const history::RecordRead record = state_.Record(serial);
  if (record.status == history::RecordRead::Status::kDamaged) {
    return ReportResult{kExitStateUnusable, "the firmware record " + state_.RecordPath(serial) +
                                                " " + record.reason + "; the MCU was not touched"};
  }
  const std::uint64_t given = record.record.securityVersion;
  if (attempt.securityVersion && *attempt.securityVersion < given) {
    const std::string older = options_.imagePath + " carries security version " +
                              std::to_string(*attempt.securityVersion) + ", lower than " +
                              std::to_string(given) + ", the highest the MCU " + serial +
                              " was given";
    if (!options_.allowOlder) {
      return ReportResult{kExitOlderSecurityVersion,
                          older +
                              "; --allow-older flashes it all the same; the MCU was not "
                              "touched"};
    }
    olderAllowed = older + ", flashed as --allow-older asked";
  }
  const history::FlashChange mark{.time = std::chrono::duration_cast<std::chrono::seconds>(
                                              environment_.wallNow().time_since_epoch())
                                              .count(),
                                  .imagePath = HistoryImagePath(options_.imagePath),
                                  .imageSha256 = image.Sha256(),
                                  .result = std::string(history::kAttemptUnderWay)};
  if (const auto problem =
          state_.MarkFlashChange(serial, mark, attempt.markBefore, [this] { SayWaiting(); })) {
    return ReportResult{kExitStateUnusable,
                        "cannot mark on the firmware record of the MCU " + serial +
                            " that this attempt may change its flash: " + *problem +
                            "; the MCU was not touched"};
  }
  attempt.mark = mark;
  return std::nullopt;
}

void Updater::SayWaiting() const {
  streams_.err << kProgramName << ": waiting for " << state_.LockPath()
               << ": another updater is recording its attempt\n";
}

bool Updater::Record(AttemptFacts& attempt) const {
  attempt.time = WallTime();
  return Keep(HistoryEntryOf(attempt), RecordChangeOf(attempt), attempt.outcome.image.get(),
              attempt);
}

bool Updater::Record(ReadBackFacts& readBack, const LoadedImage* image,
                     const AttemptFacts& trusted) const {
  readBack.time = WallTime();
  return Keep(ReadBackEntryOf(readBack), ReadBackRecordChangeOf(readBack, state_), image, trusted);
}

bool Updater::Keep(const history::Json& entry, const history::RecordChange& change,
                   const LoadedImage* image, const AttemptFacts& trusted) const {
  environment_.journal(JournalFields(entry));
  const auto problem = state_.RecordAttempt(entry, change, [this] { SayWaiting(); });
  if (problem) {
    streams_.err << kProgramName << ": the attempt is not recorded: " << *problem << '\n';
    return false;
  }
  if (change.kind == history::RecordChange::Kind::kWritten && image != nullptr) {
    // The update stands without it; only a later rollback to this image would miss it.
    if (const auto why = state_.KeepImageCopy(change.serial, change.written.sha256, image->Bytes(),
                                              trusted.signatureText)) {
      streams_.err << kProgramName
                   << ": warning: no copy of the image is kept for a rollback: " << *why << '\n';
    }
  }
  return true;
}

void Updater::NoteImageChanged(const UpdateOutcome& outcome) const {
  if (!outcome.image || !outcome.image->ChangedOnDisk()) return;
  streams_.err << kProgramName << ": note: " << options_.imagePath
               << " changed on disk while it was in use; the image as loaded at the start (SHA-256 "
               << outcome.image->Sha256() << ") is the one used and reported\n";
}

int Updater::Update(StopRequest& stop) {
  ProgressBar bar(streams_.err, streams_.errIsTerminal);
  SilentProgress silent;
  PhaseLog phases(options_.quiet ? static_cast<ProgressSink&>(silent) : bar, environment_.now);
  AttemptFacts attempt;
  attempt.device = library_.DevicePath();
  attempt.allowOlder = options_.allowOlder;
  std::optional<ReportResult> refusal;
  std::optional<std::string> olderAllowed;
  const LoadedImage* loaded = nullptr;
  UpdateDriver driver(library_, phases,
                      {.retries = options_.retries,
                       .askMcu = options_.json,
                       .askMcuWhenFinished = true,
                       .mayConnect =
                           [&](const LoadedImage& image) {
                             loaded = &image;
                             refusal = CheckBeforeTheMcu(image, attempt);
                             return !refusal;
                           },
                       .mayChangeFlash =
                           [&](const mcu::McuInformation& mcu) {
                             refusal = MarkBeforeTheErase(mcu, *loaded, attempt, olderAllowed);
                             return !refusal;
                           },
                       .largestImage = options_.flashSize},
                      stop);
  attempt.outcome = driver.Run(options_.imagePath);
  attempt.image = ImageOf(options_.imagePath, attempt.outcome);
  attempt.result =
      refusal ? *refusal
              : ReportResult{ExitCodeFor(attempt.outcome),
                             attempt.outcome.succeeded
                                 ? SuccessMessage(options_.imagePath, attempt.outcome, olderAllowed)
                                 : FailureMessage(attempt.outcome, Subject())};
  NoteImageChanged(attempt.outcome);
  // A refused state cannot take the attempt; any other refusal or failure is recorded too.
  ReportResult result = attempt.result;
  if (result.status != kExitStateUnusable) {
    result.recorded = Record(attempt);
    if (!*result.recorded && attempt.outcome.succeeded) {
      result = {kExitStateUnusable,
                UpdatedFrom(options_.imagePath) +
                    ", but the update is not recorded on this vehicle; its firmware record "
                    "keeps the mark that the flash may have changed",
                false};
    }
  } else {
    result.recorded = false;
  }
  Say(result.status, result.message);
  if (options_.json) {
    streams_.out << UpdateReport(attempt.outcome, phases.Phases(), library_.DevicePath(),
                                 WithSignature(attempt.image, attempt), result);
  }
  return result.status;
}

int Updater::ShowHistory() {
  const history::HistoryRead history = state_.History();
  const auto records = state_.Records();
  ReportResult result{kExitSuccess, "the update history of " + state_.Path()};
  if (history.status == history::HistoryRead::Status::kDamaged) {
    result = {kExitStateUnusable, "the update history " + state_.HistoryPath() + " " +
                                      history.reason + ". " +
                                      DamagedHistoryAdvice(state_.HistoryPath())};
  }
  // A damaged history is listed as far as it can be read, with the damage and the advice after.
  if (options_.json) {
    streams_.out << HistoryReport(state_.Path(), history, records, result);
  } else {
    streams_.out << HistoryText(history, records);
  }
  return result.status == kExitSuccess ? kExitSuccess : Say(result.status, result.message);
}

int Updater::ShowInfo(StopRequest& stop) {
  const std::string device = library_.DevicePath();
  std::optional<ReportedImage> image;
  std::optional<mcu::McuInformation> information;
  const auto report = [&](ExitCode status, const std::string& message) {
    std::optional<RunsImageAnswer> runs;
    if (image && information) {
      const std::string serial = RecordSerialOf(*information);
      runs = ProveRunsImage({image->sha256, image->version}, *information,
                            serial.empty()
                                ? history::RecordRead{history::RecordRead::Status::kNone, {}, {}}
                                : state_.Record(serial));
    }
    if (options_.json) {
      streams_.out << InfoReport(device, information, image, runs, {status, message});
    } else if (status == kExitSuccess) {
      streams_.out << "Device: " << device << '\n';
      PrintMcuInformation(*information, streams_.out);
      if (image) {
        streams_.out << "Image: " << image->path << ", version "
                     << (image->version ? Printable(*image->version) : "(none)") << '\n'
                     << "Signature: " << SignatureText(*image) << '\n'
                     << "Runs the image: " << NameOf(runs->answer) << " (" << runs->reason << ")\n";
      }
    }
    return status == kExitSuccess ? kExitSuccess : Say(status, message);
  };

  if (!options_.imagePath.empty()) {
    SilentProgress silent;
    UpdateDriver loader(library_, silent, {.largestImage = options_.flashSize}, stop);
    const UpdateOutcome loaded = loader.Load(options_.imagePath);
    image = ImageOf(options_.imagePath, loaded);
    if (!loaded.succeeded) return report(ExitCodeFor(loaded), FailureMessage(loaded, Subject()));
    // Said, not refused: what would an update make of it, beside whether the MCU runs it.
    AttemptFacts trusted;
    const ImageTrust trust = CheckSignature(*loaded.image, trusted);
    if (trust.status != kExitSuccess) {
      image->signatureRefusedWhy = trust.message;
    } else {
      image = WithSignature(*image, trusted);
    }
  }
  const auto stopped = [&] {
    return report(StoppedBy(stop.Signal()), StopText(stop.Signal()) + " before the MCU on " +
                                                device +
                                                " had answered; nothing on it was changed");
  };
  if (stop.Requested()) return stopped();
  UpdateOutcome connect;
  connect.failedStep = UpdateStep::kConnect;
  connect.code = library_.Connect();
  if (connect.code != kMcuConnected) {
    connect.systemError = library_.LastOpenError();
    return report(kExitNoConnection, FailureMessage(connect, Subject()));
  }
  {
    // Nothing to keep safe here: a stop closes the line, which ends a wait for an answer at once.
    const StopRequest::Listening listening = stop.Listen([this] { library_.Disconnect(); });
    information = library_.QueryMcuInformation();
  }
  const std::optional<int> hangUp = library_.HangUpError();
  library_.Disconnect();
  if (stop.Requested()) {
    information.reset();
    return stopped();
  }
  if (hangUp)
    return report(kExitLineHungUp, "the MCU on " + device + " is gone: " + HangUpText(*hangUp));
  if (!information->mode.value) {
    return report(kExitNoConnection, "the MCU on " + device + " does not answer");
  }
  return report(kExitSuccess, "the MCU on " + device + " answered");
}

int Updater::Verify(StopRequest& stop) {
  ReadBackFacts readBack;
  readBack.device = library_.DevicePath();
  ReportResult result;
  SilentProgress silent;
  ProgressBar bar(streams_.err, streams_.errIsTerminal);
  ProgressSink& progress = options_.quiet ? static_cast<ProgressSink&>(silent) : bar;
  UpdateDriver loader(library_, progress, {.largestImage = options_.flashSize}, stop);
  UpdateOutcome loaded = loader.Load(options_.imagePath);
  AttemptFacts trusted;  // the signature's key and trusted comment
  readBack.image = ImageOf(options_.imagePath, loaded);
  if (loaded.succeeded && loaded.imageSize <= mcu::kApplicationOffset) {
    loaded.succeeded = false;
    loaded.failedStep = UpdateStep::kCheckImage;
  }
  if (!loaded.succeeded) {
    result = {ExitCodeFor(loaded), FailureMessage(loaded, Subject())};
  } else if (std::optional<ReportResult> refusal = CheckBeforeTheMcu(*loaded.image, trusted)) {
    result = *refusal;
  } else {
    readBack.image = WithSignature(readBack.image, trusted);
    readBack.outcome = ReadBackFlash(library_, loaded.imageSize, options_.retries, progress, stop);
    result = ReadBackVerdict(readBack.outcome, Subject());
  }
  readBack.result = result;
  // A refused state cannot take the read-back; anything else is recorded.
  result.recorded =
      result.status != kExitStateUnusable && Record(readBack, loaded.image.get(), trusted);
  if (!*result.recorded && result.status == kExitSuccess) {
    result = {kExitStateUnusable,
              result.message + ", but the match is not recorded on this vehicle", false};
  }
  Say(result.status, result.message);
  if (options_.json) {
    streams_.out << ReadBackReport(library_.DevicePath(), readBack.image, readBack.outcome, result);
  }
  return result.status;
}

int Updater::Restart() {
  const RestartOutcome outcome = RestartMcu(library_);
  if (options_.json) {
    streams_.out << RestartReport(library_.DevicePath(), outcome.after,
                                  {outcome.status, outcome.message});
  }
  return Say(outcome.status, outcome.message);
}

}  // namespace

int RunUpdater(std::span<const char* const> arguments, const UpdaterStreams& streams,
               StopRequest& stop, const UpdaterEnvironment& environment) {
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
  if (options.restart) return updater.Restart();
  if (options.verify) return updater.Verify(stop);
  return options.showInfo ? updater.ShowInfo(stop) : updater.Update(stop);
}

}  // namespace kmr4150::updater
