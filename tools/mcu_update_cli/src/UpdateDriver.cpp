#include "mcu_update_cli/UpdateDriver.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "KMR4150_MCU_Update.h"

namespace kmr::updater {
namespace {

constexpr int kSuccess = 1;
constexpr std::uint64_t kApplicationOffset = 0x10000;
constexpr std::uint64_t kBlockLength = 1024;

// Codes after which trying the same block again can help: the MCU did not take the block,
// or the read-back did not come or came damaged.
bool mayRetry(UpdateStep step, int code) {
  if (step == UpdateStep::Write) return code == -23;
  return step == UpdateStep::Verify && (code == -25 || code == -23);
}

UpdateOutcome failed(UpdateStep step, int code, std::optional<std::uint32_t> block = std::nullopt) {
  return {false, step, code, block};
}

UpdateOutcome succeeded() { return {true, UpdateStep::LoadImage, 1, std::nullopt}; }

std::uint64_t applicationBytes(const std::string& imagePath) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(imagePath, error);
  return !error && size > kApplicationOffset ? size - kApplicationOffset : 0;
}

}  // namespace

UpdateOutcome UpdateDriver::run(const std::string& imagePath) {
  const UpdateOutcome outcome = runSteps(imagePath);
  // Closes the link if one was opened and frees the image either way.
  MCU_Update_Disconnect();
  if (!outcome.succeeded) progress_.stepFailed(outcome.failedStep);
  return outcome;
}

UpdateOutcome UpdateDriver::runSteps(const std::string& imagePath) {
  const auto step = [this](UpdateStep current, int result) -> bool {
    if (result == kSuccess) progress_.stepFinished(current);
    return result == kSuccess;
  };

  progress_.stepStarted(UpdateStep::LoadImage);
  char version[9] = {};
  if (const int result = MCU_Update_LoadBinFile(imagePath.c_str(), version, sizeof version);
      !step(UpdateStep::LoadImage, result)) {
    return failed(UpdateStep::LoadImage, result);
  }
  progress_.stepStarted(UpdateStep::CheckImage);
  if (const int result = MCU_Update_Start(); !step(UpdateStep::CheckImage, result)) {
    return failed(UpdateStep::CheckImage, result);
  }
  const std::uint64_t bytesTotal = applicationBytes(imagePath);

  progress_.stepStarted(UpdateStep::Connect);
  if (const int result = MCU_Update_Connect(); !step(UpdateStep::Connect, result)) {
    return failed(UpdateStep::Connect, result);
  }
  progress_.stepStarted(UpdateStep::EnterUpdateModeAndErase);
  if (const int result = MCU_Update_EnterUpdateModeAndEraseFlash();
      !step(UpdateStep::EnterUpdateModeAndErase, result)) {
    return failed(UpdateStep::EnterUpdateModeAndErase, result);
  }
  if (UpdateOutcome write = runPass(UpdateStep::Write, bytesTotal); !write.succeeded) return write;
  if (UpdateOutcome verify = runPass(UpdateStep::Verify, bytesTotal); !verify.succeeded)
    return verify;

  progress_.stepStarted(UpdateStep::Finish);
  if (const int result = MCU_Update_Finish(); !step(UpdateStep::Finish, result)) {
    return failed(UpdateStep::Finish, result);
  }
  progress_.stepStarted(UpdateStep::Reboot);
  if (const int result = MCU_Update_Reboot(); !step(UpdateStep::Reboot, result)) {
    return failed(UpdateStep::Reboot, result);
  }
  return succeeded();
}

UpdateOutcome UpdateDriver::runPass(UpdateStep step, std::uint64_t bytesTotal) {
  const bool writing = step == UpdateStep::Write;
  progress_.stepStarted(step);
  if (const int result = writing ? MCU_Update_Start() : MCU_Update_Check_Start();
      result != kSuccess) {
    return failed(step, result);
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
    if (const int result = runBlockWithRetries(step, block); result != kSuccess)
      return failed(step, result, block);
    ++progress.blocksDone;
    progress.bytesDone =
        std::min<std::uint64_t>(std::uint64_t{progress.blocksDone} * kBlockLength, bytesTotal);
    passFinished(&percent);
    progress.percent = percent;
    progress_.passProgressed(step, progress);
  }
  progress_.stepFinished(step);
  return succeeded();
}

int UpdateDriver::runBlockWithRetries(UpdateStep step, std::uint32_t block) {
  const auto attempt = [step] {
    return step == UpdateStep::Write ? MCU_Update_DoUpdate() : MCU_Update_DoCheck();
  };
  int result = attempt();
  for (unsigned retry = 1; result != kSuccess && retry <= retries_ && mayRetry(step, result);
       ++retry) {
    progress_.blockRetried(step, block, static_cast<int>(retry), result);
    result = attempt();
  }
  return result;
}

}  // namespace kmr::updater
