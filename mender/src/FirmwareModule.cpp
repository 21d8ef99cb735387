#include "FirmwareModule.h"

#include <sys/stat.h>

#include <cstdlib>
#include <iostream>
#include <set>

#include "ImageStore.h"
#include "ModuleStates.h"
#include "Updater.h"
#include "mender/McuRecordReport.h"
#include "update_history/StateFolder.h"

namespace kmr4150::mender {
namespace {

// Kept in the payload tree's tmp/ from ArtifactInstall for ArtifactRollback and ArtifactCommit.
constexpr const char* kPreviousImage = "previous-image-sha256";
constexpr const char* kInstalledImage = "installed-image-sha256";
constexpr const char* kInstallReport = "install-report.json";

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

// The SHA-256 of the image the last verified update of the MCU `info` (an --info report) tells
// of wrote, as its firmware record in the updater's history holds it; "" when there is none.
// nullopt with `error` set when the MCU's serial or its record cannot be read.
std::optional<std::string> LastVerifiedImage(const ModuleConfig& config, const UpdaterRun& info,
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
  if (!recorded.sha256) error = "cannot read the update history: " + recorded.error;
  return recorded.sha256;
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
  if (auto why = tree.Keep(kPreviousImage, *previous)) return Fail(*why);
  const ImageStore store(StateFolderOf(config));

  const std::string sha256 = info.Text("/image/sha256");
  if (info.Text("/runs_image") == "yes") {
    std::cerr << kFirmwareModuleName << ": the MCU runs this image already ("
              << info.Text("/runs_image_reason") << "); it is left as it is" << std::endl;
    if (auto why = tree.Keep(kInstalledImage, sha256)) return Fail(*why);
    if (auto why = store.Store(sha256, payload->image, payload->signature)) return Fail(*why);
    return 0;
  }

  std::vector<std::string> arguments{"--quiet"};
  arguments.insert(arguments.end(), image.begin(), image.end());
  const auto run = RunUpdater(config, arguments);
  if (!run.report.is_null()) {
    if (auto why = tree.Keep(kInstallReport, run.report.dump(2))) return Fail(*why);
  }
  // The updater has said why on standard error, which Mender's log shows.
  if (!run.Succeeded()) return Fail("the update failed: " + Outcome(run));
  const std::string written = run.Text("/image/sha256");
  if (auto why = tree.Keep(kInstalledImage, written)) return Fail(*why);
  if (auto why = store.Store(written, payload->image, payload->signature)) {
    return Fail("the MCU was updated, but the copy for a later rollback failed: " + *why);
  }
  store.KeepOnly({written, *previous});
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
  const std::string previous = tree.ReadKept(kPreviousImage).value_or("");
  const ImageStore store(StateFolderOf(config));
  if (previous.empty()) {
    return Fail("no verified update was recorded before this one: there is no image to flash back");
  }
  if (!store.Holds(previous)) {
    return Fail("no copy of the image the MCU ran before (SHA-256 " + previous + ") is kept in " +
                store.Folder() + ": it was not installed through Mender");
  }
  // The image this uncommitted deployment replaced may carry a lower security version than the
  // one it installed: going back to it is what a rollback is for, and the history names it.
  std::vector<std::string> arguments{"--quiet", "--allow-older"};
  struct stat st {};
  if (lstat(store.SignaturePath(previous).c_str(), &st) == 0) {
    arguments.insert(arguments.end(), {"--signature", store.SignaturePath(previous)});
  }
  arguments.push_back(store.ImagePath(previous));
  const auto run = RunUpdater(config, arguments);
  if (!run.Succeeded()) return Fail("the rollback failed: " + Outcome(run));
  std::cerr << kFirmwareModuleName << ": the MCU runs the image it ran before again (SHA-256 "
            << previous << ")" << std::endl;
  return 0;
}

int Commit(const PayloadTree& tree) {
  const auto read = LoadModuleConfig();
  if (!read.config) return Fail(read.error);
  const auto installed = tree.ReadKept(kInstalledImage);
  if (installed && IsSha256(*installed))
    ImageStore(StateFolderOf(*read.config)).KeepOnly({*installed});
  return 0;
}

}  // namespace

int RunFirmwareModule(const std::string& state, const PayloadTree& tree) {
  return RunModuleState(state, tree, {.install = Install, .rollback = Rollback, .commit = Commit});
}

}  // namespace kmr4150::mender
