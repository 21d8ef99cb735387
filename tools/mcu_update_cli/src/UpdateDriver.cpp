#include "mcu_update_cli/UpdateDriver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "KMR4150_MCU_Update.h"
#include "Protocol.h"
#include "UpdateLibrary.h"

namespace kmr4150::updater {
namespace {

constexpr std::uint64_t kApplicationOffset = mcu::kApplicationOffset;
constexpr std::uint64_t kBlockLength = mcu::kBlockLength;

// Codes after which trying the same block again can help: the MCU did not take the block,
// or the read-back did not come or came damaged.
bool MayRetry(UpdateStep step, int code) {
  if (step == UpdateStep::kWrite) return code == kMcuBlockRefused;
  return step == UpdateStep::kVerify &&
         (code == kMcuBlockReadBackFailed || code == kMcuBlockRefused);
}

UpdateOutcome Failed(UpdateStep step, int code) {
  UpdateOutcome outcome;
  outcome.failedStep = step;
  outcome.code = code;
  return outcome;
}

UpdateOutcome Interrupted(UpdateStep step) {
  UpdateOutcome outcome = Failed(step, 0);
  outcome.interrupted = true;
  return outcome;
}

UpdateOutcome Succeeded() {
  UpdateOutcome outcome;
  outcome.succeeded = true;
  outcome.code = 1;
  return outcome;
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
  UpdateOutcome outcome = RunSteps(imagePath);
  // Closes the link if one was opened and frees the image either way.
  MCU_Update_Disconnect();
  outcome.imageSize = FileSize(imagePath);
  if (!outcome.succeeded) progress_.StepFailed(outcome.failedStep);
  return outcome;
}

UpdateOutcome UpdateDriver::RunSteps(const std::string& imagePath) {
  const auto step = [this](UpdateStep current, int result) -> bool {
    if (result == 1) progress_.StepFinished(current);
    return result == 1;
  };

  progress_.StepStarted(UpdateStep::kLoadImage);
  char version[9] = {};
  if (const int result = MCU_Update_LoadBinFile(imagePath.c_str(), version, sizeof version);
      !step(UpdateStep::kLoadImage, result)) {
    UpdateOutcome outcome = Failed(UpdateStep::kLoadImage, result);
    if (result == kMcuLoadCannotOpen) outcome.systemError = WhyCannotOpen(imagePath);
    return outcome;
  }
  progress_.StepStarted(UpdateStep::kCheckImage);
  if (const int result = MCU_Update_Start(); result != kMcuPassStarted) {
    return Failed(UpdateStep::kCheckImage, result);
  }
  // A larger image would leave the MCU erased and half written.
  if (FileSize(imagePath) > flashSize_) {
    return Failed(UpdateStep::kCheckImage, kImageLargerThanFlash);
  }
  step(UpdateStep::kCheckImage, 1);
  const std::uint64_t image = FileSize(imagePath);
  const std::uint64_t bytesTotal = image > kApplicationOffset ? image - kApplicationOffset : 0;

  if (StopRequested()) return Interrupted(UpdateStep::kConnect);
  progress_.StepStarted(UpdateStep::kConnect);
  if (const int result = MCU_Update_Connect(); !step(UpdateStep::kConnect, result)) {
    UpdateOutcome outcome = Failed(UpdateStep::kConnect, result);
    outcome.systemError = mcu::TheUpdateLibrary().Link().LastOpenError();
    return outcome;
  }
  if (StopRequested()) return Interrupted(UpdateStep::kEnterUpdateModeAndErase);
  progress_.StepStarted(UpdateStep::kEnterUpdateModeAndErase);
  if (const int result = MCU_Update_EnterUpdateModeAndEraseFlash();
      !step(UpdateStep::kEnterUpdateModeAndErase, result)) {
    return Failed(UpdateStep::kEnterUpdateModeAndErase, result);
  }
  if (UpdateOutcome write = RunPass(UpdateStep::kWrite, bytesTotal); !write.succeeded) return write;
  if (UpdateOutcome verify = RunPass(UpdateStep::kVerify, bytesTotal); !verify.succeeded)
    return verify;

  if (StopRequested()) return Interrupted(UpdateStep::kFinish);
  progress_.StepStarted(UpdateStep::kFinish);
  if (const int result = MCU_Update_Finish(); !step(UpdateStep::kFinish, result)) {
    return Failed(UpdateStep::kFinish, result);
  }
  if (StopRequested()) return Interrupted(UpdateStep::kReboot);
  progress_.StepStarted(UpdateStep::kReboot);
  if (const int result = MCU_Update_Reboot(); !step(UpdateStep::kReboot, result)) {
    return Failed(UpdateStep::kReboot, result);
  }
  return Succeeded();
}

UpdateOutcome UpdateDriver::RunPass(UpdateStep step, std::uint64_t bytesTotal) {
  const bool writing = step == UpdateStep::kWrite;
  PassProgress progress;
  progress.bytesTotal = bytesTotal;
  progress.blocksTotal = static_cast<std::uint32_t>((bytesTotal + kBlockLength - 1) / kBlockLength);
  const auto stopped = [&](int code, bool interrupted) {
    UpdateOutcome outcome = interrupted ? Interrupted(step) : Failed(step, code);
    if (!interrupted) outcome.failedBlock = progress.blocksDone;
    outcome.pass = progress;
    return outcome;
  };
  if (StopRequested()) return stopped(0, true);
  progress_.StepStarted(step);
  if (const int result = writing ? MCU_Update_Start() : MCU_Update_Check_Start();
      result != kMcuPassStarted) {
    return Failed(step, result);
  }
  const auto passFinished = [writing](int* percent) {
    return writing ? MCU_Update_IsUpdateFinish(percent) : MCU_Update_IsCheckFinish(percent);
  };
  int percent = 0;
  while (passFinished(&percent) != kMcuPassComplete) {
    if (StopRequested()) return stopped(0, true);
    if (const int result = RunBlockWithRetries(step, progress.blocksDone);
        result != kMcuBlockDone) {
      return stopped(result, false);
    }
    ++progress.blocksDone;
    progress.bytesDone =
        std::min<std::uint64_t>(std::uint64_t{progress.blocksDone} * kBlockLength, bytesTotal);
    passFinished(&percent);
    progress.percent = percent;
    progress_.PassProgressed(step, progress);
  }
  progress_.StepFinished(step);
  return Succeeded();
}

int UpdateDriver::RunBlockWithRetries(UpdateStep step, std::uint32_t block) {
  const auto attempt = [step] {
    return step == UpdateStep::kWrite ? MCU_Update_DoUpdate() : MCU_Update_DoCheck();
  };
  int result = attempt();
  for (unsigned retry = 1; result != kMcuBlockDone && retry <= retries_ && MayRetry(step, result);
       ++retry) {
    progress_.BlockRetried(step, block, static_cast<int>(retry), result);
    result = attempt();
  }
  return result;
}

}  // namespace kmr4150::updater
