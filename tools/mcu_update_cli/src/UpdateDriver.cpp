#include "mcu_update_cli/UpdateDriver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace kmr4150::updater {
namespace {

// Codes after which trying the same block again can help: the MCU did not take the block,
// or the read-back did not come or came damaged.
bool MayRetry(UpdateStep step, int code) {
  if (step == UpdateStep::kWrite) return code == kMcuBlockRefused;
  return step == UpdateStep::kVerify &&
         (code == kMcuBlockReadBackFailed || code == kMcuBlockRefused);
}

std::uint64_t FileSize(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

// Why the library could not open the image: the system's reason, learnt by trying the same.
int WhyCannotOpen(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

}  // namespace

UpdateOutcome UpdateDriver::Run(const std::string& imagePath) {
  outcome_ = UpdateOutcome{};
  connected_ = false;
  outcome_.succeeded = RunSteps(imagePath);
  if (!outcome_.succeeded) {
    progress_.StepFailed(outcome_.failedStep);
    if (!outcome_.interrupted) outcome_.hangUpError = library_.HangUpError();
  }
  const bool finished = outcome_.succeeded || outcome_.failedStep == UpdateStep::kReboot;
  if ((settings_.askMcu || (settings_.askMcuWhenFinished && finished)) && connected_ &&
      !outcome_.hangUpError) {
    outcome_.mcuAfter = library_.QueryMcuInformation();
  }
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

bool UpdateDriver::Interrupt(UpdateStep step) {
  outcome_.interrupted = true;
  return Fail(step, 0);
}

UpdateOutcome UpdateDriver::Load(const std::string& imagePath) {
  outcome_ = UpdateOutcome{};
  outcome_.succeeded = LoadImage(imagePath);
  if (!outcome_.succeeded) progress_.StepFailed(outcome_.failedStep);
  return outcome_;
}

bool UpdateDriver::LoadImage(const std::string& imagePath) {
  outcome_.imageSize = FileSize(imagePath);
  progress_.StepStarted(UpdateStep::kLoadImage);
  std::array<char, mcu::kVersionLength + 1> version{};
  const int loaded = library_.LoadBinFile(imagePath.c_str(), version.data(),
                                          static_cast<std::int32_t>(version.size()));
  if (!RunStep(UpdateStep::kLoadImage, loaded)) {
    if (loaded == kMcuLoadCannotOpen) outcome_.systemError = WhyCannotOpen(imagePath);
    return false;
  }
  // The library leaves the buffer alone for an image too short to hold a version text.
  if (outcome_.imageSize > mcu::kInfoBlockOffset + mcu::kVersionLength) {
    outcome_.imageVersion = version.data();
  }
  return true;
}

bool UpdateDriver::RunSteps(const std::string& imagePath) {
  if (!LoadImage(imagePath)) return false;
  progress_.StepStarted(UpdateStep::kCheckImage);
  if (settings_.mayConnect && !settings_.mayConnect()) return Fail(UpdateStep::kCheckImage, 0);
  if (!RunStep(UpdateStep::kCheckImage, library_.Start(), kMcuPassStarted)) return false;
  const std::uint64_t bytes = outcome_.imageSize > mcu::kApplicationOffset
                                  ? outcome_.imageSize - mcu::kApplicationOffset
                                  : 0;
  outcome_.blocksTotal =
      static_cast<std::uint32_t>((bytes + mcu::kBlockLength - 1) / mcu::kBlockLength);

  if (StopRequested()) return Interrupt(UpdateStep::kConnect);
  progress_.StepStarted(UpdateStep::kConnect);
  if (const int result = library_.Connect(); !RunStep(UpdateStep::kConnect, result)) {
    outcome_.systemError = library_.LastOpenError();
    return false;
  }
  connected_ = true;
  if (settings_.askMcu) outcome_.mcuBefore = library_.QueryMcuInformation();

  if (StopRequested()) return Interrupt(UpdateStep::kEnterUpdateModeAndErase);
  progress_.StepStarted(UpdateStep::kEnterUpdateModeAndErase);
  if (!RunStep(UpdateStep::kEnterUpdateModeAndErase, library_.EnterUpdateModeAndEraseFlash())) {
    return false;
  }
  if (!RunPass(UpdateStep::kWrite) || !RunPass(UpdateStep::kVerify)) return false;

  if (StopRequested()) return Interrupt(UpdateStep::kFinish);
  progress_.StepStarted(UpdateStep::kFinish);
  if (!RunStep(UpdateStep::kFinish, library_.Finish())) return false;
  if (StopRequested()) return Interrupt(UpdateStep::kReboot);
  progress_.StepStarted(UpdateStep::kReboot);
  return RunStep(UpdateStep::kReboot, library_.Reboot());
}

bool UpdateDriver::RunPass(UpdateStep step) {
  const bool writing = step == UpdateStep::kWrite;
  std::uint32_t& blocksDone = writing ? outcome_.blocksWritten : outcome_.blocksVerified;
  const std::uint64_t bytesTotal = outcome_.imageSize - mcu::kApplicationOffset;
  if (StopRequested()) return Interrupt(step);
  progress_.StepStarted(step);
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
  for (unsigned retry = 1; result != kMcuBlockDone && retry <= settings_.retries &&
                           MayRetry(step, result) && !library_.HangUpError();
       ++retry) {
    progress_.BlockRetried(step, block, static_cast<int>(retry), result);
    ++outcome_.retries;
    result = attempt();
  }
  return result;
}

}  // namespace kmr4150::updater
