#include "FirmwareModule.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "ModuleStates.h"
#include "Updater.h"
#include "files/RegularFileRead.h"
#include "mender/McuRecordReport.h"
#include "update_history/StateFolder.h"

namespace kmr4150::mender {
namespace {

// Kept in the payload tree's tmp/ from ArtifactInstall for ArtifactRollback: the image the MCU
// ran before, its SHA-256 and signature, and the updater's report of the install.
constexpr const char* kPreviousImageSha256 = "previous-image-sha256";
constexpr const char* kPreviousImage = "previous-image.bin";
constexpr const char* kPreviousSignature = "previous-image.bin.minisig";
constexpr const char* kInstallReport = "install-report.json";
// Beyond the largest flash the updater takes (16 MiB), and far beyond a minisign signature.
constexpr std::size_t kMaxImageBytes = 17 * 1024 * 1024;
constexpr std::size_t kMaxSignatureBytes = 64 * 1024;

int Fail(const std::string& message) {
  std::cerr << kFirmwareModuleName << ": " << message << std::endl;
  return 1;
}

struct Payload {
  std::string image;
  std::optional<std::string> signature;
};

// The image and its signature, beside it as IMAGE.minisig (as the updater finds it).
std::optional<Payload> FindPayload(const PayloadTree& tree, std::string& error) {
  const auto names = tree.PayloadFiles(error);
  if (!names) return std::nullopt;
  std::vector<std::string> images;
  for (const auto& name : *names) {
    if (!name.ends_with(".minisig")) images.push_back(name);
  }
  if (images.size() != 1) {
    error = "the payload holds " + std::to_string(images.size()) +
            " images; it must hold one image and its .minisig";
    return std::nullopt;
  }
  Payload payload{tree.FilePath(images.front()), std::nullopt};
  for (const auto& name : *names) {
    if (name == images.front() + ".minisig") {
      payload.signature = tree.FilePath(name);
    } else if (name != images.front()) {
      error = "the payload's " + name + " is neither the image nor its .minisig";
      return std::nullopt;
    }
  }
  return payload;
}

std::string StateFolderOf(const ModuleConfig& config) {
  return history::ChooseStateFolder(config.stateDir, std::getenv("STATE_DIRECTORY"));
}

// The outcome in short, as the updater names it (its message is on standard error already).
std::string Outcome(const UpdaterRun& run) {
  const std::string name = run.Text("/result/name");
  if (name.empty()) return run.Message();
  const std::string where = run.Text("/mcu_state/description");
  return name + (where.empty() ? "" : "; " + where);
}

bool LeftMcuAsItWas(const UpdaterRun& run) {
  const std::string state = run.Text("/mcu_state/state");
  return state == "untouched" || state == "unchanged";
}

// The MCU an --info report tells of, and the image its last verified update wrote.
struct VerifiedImage {
  std::string serial;  // empty when the MCU reports none
  std::string sha256;  // "" when its record holds no verified update
};

// As the firmware record of the MCU `info` tells of holds it, in the updater's history; nullopt
// with `error` set when the MCU's serial or its record cannot be read.
std::optional<VerifiedImage> LastVerifiedImage(const ModuleConfig& config, const UpdaterRun& info,
                                               std::string& error) {
  const ReportedSerial mcu = SerialOf(info.report);
  if (!mcu.answered) {
    error =
        "the MCU did not report its device information, whose serial names its firmware "
        "record: " +
        Outcome(info) + "; the MCU was not touched";
    return std::nullopt;
  }
  const auto run = RunUpdater(config, {"--history"});
  if (!run.Succeeded()) {
    error = "cannot read the update history: " + run.Message();
    return std::nullopt;
  }
  RecordedImage recorded = LastVerifiedImageOf(run.report, mcu.serial);
  if (!recorded.sha256) {
    error = "cannot read the update history: " + recorded.error;
    return std::nullopt;
  }
  return VerifiedImage{mcu.serial, *recorded.sha256};
}

// Keeps in tmp/, for a rollback, the copy the updater kept of the image the MCU runs (and its
// signature): the updater replaces it with the new image's once that is verified. nullopt when
// kept or when there is no copy to keep (a rollback then says so); otherwise why not.
std::optional<std::string> KeepPreviousImage(const PayloadTree& tree,
                                             const history::StateFolder& state,
                                             const VerifiedImage& previous) {
  for (const char* name : {kPreviousImage, kPreviousSignature}) {
    std::remove(tree.TmpPath(name).c_str());  // never an image of an earlier install
  }
  if (auto why = tree.Keep(kPreviousImageSha256, previous.sha256)) return why;
  if (previous.sha256.empty()) return std::nullopt;
  const std::string copy = state.ImageCopyPath(previous.serial, previous.sha256);
  const files::FileRead image = files::ReadRegularFile(copy, kMaxImageBytes);
  if (image.status == files::FileRead::Status::kMissing) {
    std::cerr << kFirmwareModuleName << ": note: " << copy
              << " is missing, so a rollback of this deployment cannot flash back the image the "
                 "MCU runs now"
              << std::endl;
    return std::nullopt;
  }
  if (!image.Read()) return "cannot read " + copy + ": " + image.reason;
  if (auto why = tree.Keep(kPreviousImage, image.content)) return why;
  // None beside an image that was flashed unchecked.
  const std::string signaturePath = copy + ".minisig";
  const files::FileRead signature = files::ReadRegularFile(signaturePath, kMaxSignatureBytes);
  if (signature.status == files::FileRead::Status::kMissing) return std::nullopt;
  if (!signature.Read()) return "cannot read " + signaturePath + ": " + signature.reason;
  return tree.Keep(kPreviousSignature, signature.content);
}

int Install(const PayloadTree& tree) {
  const auto read = LoadModuleConfig();
  if (!read.config) return Fail(read.error);
  const ModuleConfig& config = *read.config;
  std::string error;
  const auto payload = FindPayload(tree, error);
  if (!payload) return Fail(error);
  // The image and its signature, as the updater is told of them.
  std::vector<std::string> image;
  if (payload->signature) image = {"--signature", *payload->signature};
  image.push_back(payload->image);
  std::vector<std::string> infoArguments{"--info"};
  infoArguments.insert(infoArguments.end(), image.begin(), image.end());
  const auto info = RunUpdater(config, infoArguments);
  // Refused as an update would refuse it, also where the MCU runs it already.
  if (info.Flag("/image/signature/accepted") == false) {
    return Fail("the image is refused: " + info.Text("/image/signature/why"));
  }
  const auto previous = LastVerifiedImage(config, info, error);
  if (!previous) return Fail(error);
  if (info.Text("/runs_image") == "yes") {
    std::cerr << kFirmwareModuleName << ": the MCU runs this image already ("
              << info.Text("/runs_image_reason") << "); it is left as it is" << std::endl;
    return 0;
  }
  if (auto why = KeepPreviousImage(tree, history::StateFolder(StateFolderOf(config)), *previous)) {
    return Fail("cannot keep the image the MCU runs for a rollback: " + *why +
                "; the MCU was not touched");
  }

  std::vector<std::string> arguments{"--quiet"};
  arguments.insert(arguments.end(), image.begin(), image.end());
  const auto run = RunUpdater(config, arguments);
  if (!run.report.is_null()) {
    if (auto why = tree.Keep(kInstallReport, run.report.dump(2))) return Fail(*why);
  }
  // The updater has said why on standard error, which Mender's log shows.
  if (!run.Succeeded()) return Fail("the update failed: " + Outcome(run));
  return 0;
}

int Rollback(const PayloadTree& tree) {
  const auto read = LoadModuleConfig();
  if (!read.config) return Fail(read.error);
  const ModuleConfig& config = *read.config;
  const auto report = tree.ReadKept(kInstallReport);
  if (!report) {
    std::cerr << kFirmwareModuleName << ": the update did not touch the MCU; nothing to roll back"
              << std::endl;
    return 0;
  }
  const auto install = ReadUpdaterRun(ChildResult{0, *report, {}});
  if (LeftMcuAsItWas(install)) {
    std::cerr << kFirmwareModuleName << ": " << install.Text("/mcu_state/description")
              << "; nothing to roll back" << std::endl;
    return 0;
  }
  const std::string previous = tree.ReadKept(kPreviousImageSha256).value_or("");
  if (previous.empty()) {
    return Fail("no verified update was recorded before this one: there is no image to flash back");
  }
  struct stat st {};
  if (lstat(tree.TmpPath(kPreviousImage).c_str(), &st) != 0) {
    return Fail("no copy of the image the MCU ran before (SHA-256 " + previous + ") was kept in " +
                StateFolderOf(config) + ": the updater that flashed it kept none");
  }
  // The image this uncommitted deployment replaced may carry a lower security version than the
  // one it installed: going back to it is what a rollback is for, and the history names it.
  std::vector<std::string> arguments{"--quiet", "--allow-older"};
  if (lstat(tree.TmpPath(kPreviousSignature).c_str(), &st) == 0) {
    arguments.insert(arguments.end(), {"--signature", tree.TmpPath(kPreviousSignature)});
  }
  arguments.push_back(tree.TmpPath(kPreviousImage));
  const auto run = RunUpdater(config, arguments);
  if (!run.Succeeded()) return Fail("the rollback failed: " + Outcome(run));
  std::cerr << kFirmwareModuleName << ": the MCU runs the image it ran before again (SHA-256 "
            << previous << ")" << std::endl;
  return 0;
}

}  // namespace

int RunFirmwareModule(const std::string& state, const PayloadTree& tree) {
  return RunModuleState(state, tree, {.install = Install, .rollback = Rollback});
}

}  // namespace kmr4150::mender
