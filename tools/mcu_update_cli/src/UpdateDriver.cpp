#include "mcu_update_cli/UpdateDriver.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "KMR4150_MCU_Update.h"

namespace kmr4150::updater {
namespace {

constexpr int kSuccess = 1;
constexpr std::uint64_t kApplicationOffset = 0x10000;
constexpr std::uint64_t kBlockLength = 1024;

// Codes after which trying the same block again can help: the MCU did not take the block,
// or the read-back did not come or came damaged.
bool MayRetry(UpdateStep step, int code) {
  if (step == UpdateStep::kWrite) return code == -23;
  return step == UpdateStep::kVerify && (code == -25 || code == -23);
}

UpdateOutcome Failed(UpdateStep step, int code, std::optional<std::uint32_t> block = std::nullopt) {
  return {false, step, code, block};
}

UpdateOutcome Succeeded() { return {true, UpdateStep::kLoadImage, 1, std::nullopt}; }

std::uint64_t ApplicationBytes(const std::string& imagePath) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(imagePath, error);
  return !error && size > kApplicationOffset ? size - kApplicationOffset : 0;
}

}  // namespace

UpdateOutcome UpdateDriver::Run(const std::string& imagePath) {
  const UpdateOutcome outcome = RunSteps(imagePath);
  // Closes the link if one was opened and frees the image either way.
  MCU_Update_Disconnect();
  if (!outcome.succeeded) progress_.StepFailed(outcome.failedStep);
  return outcome;
}

UpdateOutcome UpdateDriver::RunSteps(const std::string& imagePath) {
  const auto step = [this](UpdateStep current, int result) -> bool {
    if (result == kSuccess) progress_.StepFinished(current);
    return result == kSuccess;
  };

  progress_.StepStarted(UpdateStep::kLoadImage);
  char version[9] = {};
  if (const int result = MCU_Update_LoadBinFile(imagePath.c_str(), version, sizeof version);
      !step(UpdateStep::kLoadImage, result)) {
    return Failed(UpdateStep::kLoadImage, result);
  }
  progress_.StepStarted(UpdateStep::kCheckImage);
  if (const int result = MCU_Update_Start(); !step(UpdateStep::kCheckImage, result)) {
    return Failed(UpdateStep::kCheckImage, result);
  }
  const std::uint64_t bytesTotal = ApplicationBytes(imagePath);

  progress_.StepStarted(UpdateStep::kConnect);
  if (const int result = MCU_Update_Connect(); !step(UpdateStep::kConnect, result)) {
    return Failed(UpdateStep::kConnect, result);
  }
  progress_.StepStarted(UpdateStep::kEnterUpdateModeAndErase);
  if (const int result = MCU_Update_EnterUpdateModeAndEraseFlash();
      !step(UpdateStep::kEnterUpdateModeAndErase, result)) {
    return Failed(UpdateStep::kEnterUpdateModeAndErase, result);
  }
  if (UpdateOutcome write = RunPass(UpdateStep::kWrite, bytesTotal); !write.succeeded) return write;
  if (UpdateOutcome verify = RunPass(UpdateStep::kVerify, bytesTotal); !verify.succeeded)
    return verify;

  progress_.StepStarted(UpdateStep::kFinish);
  if (const int result = MCU_Update_Finish(); !step(UpdateStep::kFinish, result)) {
    return Failed(UpdateStep::kFinish, result);
  }
  progress_.StepStarted(UpdateStep::kReboot);
  if (const int result = MCU_Update_Reboot(); !step(UpdateStep::kReboot, result)) {
    return Failed(UpdateStep::kReboot, result);
  }
  return Succeeded();
}

UpdateOutcome UpdateDriver::RunPass(UpdateStep step, std::uint64_t bytesTotal) {
  const bool writing = step == UpdateStep::kWrite;
  progress_.StepStarted(step);
  if (const int result = writing ? MCU_Update_Start() : MCU_Update_Check_Start();
      result != kSuccess) {
    return Failed(step, result);
  }
  PassProgress progress;
  progress.bytesTotal = bytesTotal;
  progress.blocksTotal = static_cast<std::uint32_t>((bytesTotal + kBlockLength - 1) / kBlockLength);
  const auto passFinished = [writing](int* percent) {
    return writing ? MCU_Update_IsUpdateFinish(percent) : MCU_Update_IsCheckFinish(percent);
  };
  int percent = 0;
  while (passFinished(&percent) != kSuccess) {
    const std::uint32_t block = progress.blocksDone;
    if (const int result = RunBlockWithRetries(step, block); result != kSuccess)
      return Failed(step, result, block);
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
  for (unsigned retry = 1; result != kSuccess && retry <= retries_ && MayRetry(step, result);
       ++retry) {
    progress_.BlockRetried(step, block, static_cast<int>(retry), result);
    result = attempt();
  }
  return result;
}

}  // namespace kmr4150::updater
