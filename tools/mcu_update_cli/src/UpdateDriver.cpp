#include "mcu_update_cli/UpdateDriver.h"

#include <algorithm>
#include <array>

namespace kmr4150::updater {
namespace {

// Codes after which trying the same block again can help: the MCU did not take the block,
// or the read-back did not come or came damaged.
bool MayRetry(UpdateStep step, int code) {
  if (step == UpdateStep::kWrite) return code == kMcuBlockRefused;
  return step == UpdateStep::kVerify &&
         (code == kMcuBlockReadBackFailed || code == kMcuBlockRefused);
}

// The MCU runs its application and reports `version` as its firmware's.
bool RunsVersion(const mcu::McuInformation& information,
                 const std::optional<std::string>& version) {
  return version && information.mode.value == mcu::kMcuModeApplication &&
         information.deviceInfo.value && (*information.deviceInfo.value)[1] == *version;
}

}  // namespace

UpdateOutcome UpdateDriver::Run(const std::string& imagePath) {
  outcome_ = UpdateOutcome{};
  connected_ = false;
  started_.reset();
  {
    // A stop cuts the mode switch's pause short; everything else looks at it between steps.
    const StopRequest::Listening listening = stop_.Listen([this] { library_.RequestStop(); });
    outcome_.succeeded = RunSteps(imagePath);
  }
  if (!outcome_.succeeded) {
    progress_.StepFailed(outcome_.failedStep);
    if (!outcome_.interrupted) outcome_.hangUpError = library_.HangUpError();
  }
  const bool finished = outcome_.succeeded || outcome_.failedStep == UpdateStep::kReboot;
  // The MCU's state after a stop before the erase is the one it reports.
  const bool stoppedAfterSwitch = outcome_.interrupted &&
                                  outcome_.failedStep == UpdateStep::kEnterUpdateModeAndErase &&
                                  outcome_.code != 0;
  if ((settings_.askMcu || (settings_.askMcuWhenFinished && finished) || stoppedAfterSwitch) &&
      connected_ && LineUp() && !outcome_.mcuAfter) {
    outcome_.mcuAfter = library_.QueryMcuInformation();
  }
  if (outcome_.succeeded) NoteHeldBackStop(UpdateStep::kReboot);
  // Closes the link if one was opened and frees the image either way.
  library_.Disconnect();
  return outcome_;
}

bool UpdateDriver::RunStep(UpdateStep step, int result, int success) {
  if (result != success) return Fail(step, result);
  progress_.StepFinished(step);
  return true;
}

bool UpdateDriver::Fail(UpdateStep step, int code) {
  outcome_.failedStep = step;
  outcome_.code = code;
  return false;
}

void UpdateDriver::Start(UpdateStep step) {
  started_ = step;
  progress_.StepStarted(step);
}

bool UpdateDriver::Interrupt(UpdateStep step, int code) {
  if (started_ != step) Start(step);
  outcome_.interrupted = true;
  outcome_.stopSignal = stop_.Signal();
  return Fail(step, code);
}

void UpdateDriver::NoteHeldBackStop(UpdateStep step) {
  if (!StopRequested() || outcome_.stopHeldBackIn) return;
  outcome_.stopHeldBackIn = step;
  outcome_.stopSignal = stop_.Signal();
}

UpdateOutcome UpdateDriver::Load(const std::string& imagePath) {
  outcome_ = UpdateOutcome{};
  started_.reset();
  outcome_.succeeded = LoadImage(imagePath);
  if (!outcome_.succeeded) progress_.StepFailed(outcome_.failedStep);
  return outcome_;
}

bool UpdateDriver::LoadImage(const std::string& imagePath) {
  Start(UpdateStep::kLoadImage);
  const LoadedImage::Read read = LoadedImage::FromFile(imagePath, settings_.largestImage);
  if (!read.image) {
    outcome_.imageSize = read.refusal.fileSize;
    outcome_.systemError = read.refusal.systemError;
    return Fail(UpdateStep::kLoadImage, read.refusal.code);
  }
  outcome_.image = read.image;
  outcome_.imageSize = read.image->Size();
  return RunStep(UpdateStep::kLoadImage, library_.LoadImage(read.image->Held(), nullptr, 0));
}

bool UpdateDriver::RunSteps(const std::string& imagePath) {
  if (!LoadImage(imagePath)) return false;
  Start(UpdateStep::kCheckImage);
  // Its size first: an image too short to update anything is refused as such, signed or not.
  if (const int started = library_.Start(); started != kMcuPassStarted) {
    return Fail(UpdateStep::kCheckImage, started);
  }
  if (settings_.mayConnect && !settings_.mayConnect(*outcome_.image))
    return Fail(UpdateStep::kCheckImage, 0);
  progress_.StepFinished(UpdateStep::kCheckImage);
  const std::uint64_t bytes = outcome_.imageSize > mcu::kApplicationOffset
                                  ? outcome_.imageSize - mcu::kApplicationOffset
                                  : 0;
  outcome_.blocksTotal =
      static_cast<std::uint32_t>((bytes + mcu::kBlockLength - 1) / mcu::kBlockLength);

  if (StopRequested()) return Interrupt(UpdateStep::kConnect);
  Start(UpdateStep::kConnect);
  if (const int result = library_.Connect(); !RunStep(UpdateStep::kConnect, result)) {
    outcome_.systemError = library_.LastOpenError();
    return false;
  }
  connected_ = true;
  // Its serial names the record that must say, before the flash may change, that it may.
  outcome_.mcuBefore = library_.QueryMcuInformation();
  if (StopRequested()) return Interrupt(UpdateStep::kEnterUpdateModeAndErase);
  if (settings_.mayChangeFlash && !settings_.mayChangeFlash(*outcome_.mcuBefore)) {
    outcome_.refused = true;
    return Fail(UpdateStep::kEnterUpdateModeAndErase, 0);
  }

  if (!EnterUpdateModeAndErase()) return false;
  if (!RunPass(UpdateStep::kWrite) || !RunPass(UpdateStep::kVerify)) return false;
  return FinishUpdate() && RestartMcu();
}

bool UpdateDriver::EnterUpdateModeAndErase() {
  constexpr UpdateStep kStep = UpdateStep::kEnterUpdateModeAndErase;
  if (StopRequested()) return Interrupt(kStep);
  Start(kStep);
  const int entered = library_.EnterUpdateMode();
  // Until the erase is sent the flash is as it was: a stop keeps it so.
  if (entered == mcu::kMcuEnterStopped || (entered == kMcuEntered && StopRequested())) {
    return Interrupt(kStep, entered);
  }
  if (entered == kMcuEntered) return RunStep(kStep, library_.EraseFlash());
  outcome_.commandResult = library_.LastCommandResult();
  return Fail(kStep, entered);
}

bool UpdateDriver::FinishUpdate() {
  NoteHeldBackStop(UpdateStep::kFinish);
  Start(UpdateStep::kFinish);
  const int finished = library_.Finish();
  if (finished == kMcuFinished) return RunStep(UpdateStep::kFinish, finished);
  outcome_.commandResult = library_.LastCommandResult();
  // The MCU took the finish command; only its finish state went unheard: asked again.
  if (finished == kMcuFinishStateQueryFailed && LineUp()) {
    const mcu::McuInformation information = library_.QueryMcuInformation();
    if (information.finishState.value) {
      outcome_.notes.push_back(
          "the MCU's first answer to the finish-state query did not come or could not be read; "
          "asked again, it reports finish state " +
          std::to_string(*information.finishState.value));
      return RunStep(UpdateStep::kFinish, kMcuFinished);
    }
  }
  return Fail(UpdateStep::kFinish, finished);
}

bool UpdateDriver::RestartMcu() {
  NoteHeldBackStop(UpdateStep::kFinish);
  Start(UpdateStep::kReboot);
  const int restarted = library_.Reboot();
  NoteHeldBackStop(UpdateStep::kReboot);
  if (restarted == kMcuRebootAccepted) return RunStep(UpdateStep::kReboot, restarted);
  outcome_.commandResult = library_.LastCommandResult();
  // An answer lost on the way: the MCU may well have restarted. Its mode and version say.
  if (outcome_.commandResult == mcu::kMcuCommandNoAnswer && LineUp()) {
    outcome_.mcuAfter = library_.QueryMcuInformation();
    if (RunsVersion(*outcome_.mcuAfter, outcome_.image->Version())) {
      outcome_.notes.push_back(
          "the answer to the restart was lost; asked afterwards, the MCU runs its application "
          "with the new image's version");
      return RunStep(UpdateStep::kReboot, kMcuRebootAccepted);
    }
  }
  return Fail(UpdateStep::kReboot, restarted);
}

bool UpdateDriver::RunPass(UpdateStep step) {
  const bool writing = step == UpdateStep::kWrite;
  std::uint32_t& blocksDone = writing ? outcome_.blocksWritten : outcome_.blocksVerified;
  const std::uint64_t bytesTotal = outcome_.imageSize - mcu::kApplicationOffset;
  if (StopRequested()) return Interrupt(step);
  Start(step);
  if (const int result = writing ? library_.Start() : library_.CheckStart();
      result != kMcuPassStarted) {
    return Fail(step, result);
  }
  const auto passFinished = [this, writing](int* percent) {
    return writing ? library_.IsUpdateFinish(percent) : library_.IsCheckFinish(percent);
  };
  PassProgress progress;
  progress.bytesTotal = bytesTotal;
  progress.blocksTotal = outcome_.blocksTotal;
  int percent = 0;
  while (passFinished(&percent) != kMcuPassComplete) {
    if (StopRequested()) return Interrupt(step);
    if (const int result = RunBlockWithRetries(step, blocksDone); result != kMcuBlockDone) {
      outcome_.failedBlock = blocksDone;
      return Fail(step, result);
    }
    progress.blocksDone = ++blocksDone;
    progress.bytesDone =
        std::min<std::uint64_t>(std::uint64_t{blocksDone} * mcu::kBlockLength, bytesTotal);
    passFinished(&percent);
    progress.percent = percent;
    progress_.PassProgressed(step, progress);
  }
  progress_.StepFinished(step);
  return true;
}

int UpdateDriver::RunBlockWithRetries(UpdateStep step, std::uint32_t block) {
  const auto attempt = [this, step] {
    return step == UpdateStep::kWrite ? library_.DoUpdate() : library_.DoCheck();
  };
  int result = attempt();
  // Once the line has hung up every attempt fails at once.
  for (unsigned retry = 1;
       result != kMcuBlockDone && retry <= settings_.retries && MayRetry(step, result) && LineUp();
       ++retry) {
    progress_.BlockRetried(step, block, static_cast<int>(retry), result);
    ++outcome_.retries;
    result = attempt();
  }
  return result;
}

}  // namespace kmr4150::updater
