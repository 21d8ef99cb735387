#include "mcu_update_cli/FlashReadBack.h"

#include <algorithm>

namespace kmr4150::updater {
namespace {

constexpr UpdateStep kStep = UpdateStep::kVerify;

class ReadBack {
 public:
  ReadBack(mcu::UpdateLibrary& library, std::uint64_t imageSize, unsigned retries,
           ProgressSink& progress, StopRequest& stop)
      : library_(library), retries_(retries), progress_(progress), stop_(stop) {
    const std::uint64_t bytes =
        imageSize > mcu::kApplicationOffset ? imageSize - mcu::kApplicationOffset : 0;
    outcome_.blocksTotal =
        static_cast<std::uint32_t>((bytes + mcu::kBlockLength - 1) / mcu::kBlockLength);
    bytesTotal_ = bytes;
  }

  ReadBackOutcome Run() {
    progress_.StepStarted(UpdateStep::kConnect);
    outcome_.connectCode = library_.Connect();
    if (outcome_.connectCode != kMcuConnected) {
      outcome_.systemError = library_.LastOpenError();
      progress_.StepFailed(UpdateStep::kConnect);
      return outcome_;
    }
    progress_.StepFinished(UpdateStep::kConnect);
    outcome_.mcuBefore = library_.QueryMcuInformation();
    if (outcome_.mcuBefore->mode.value) {
      {
        // A stop cuts the switch's pause short; the blocks look at it one by one.
        const StopRequest::Listening listening = stop_.Listen([this] { library_.RequestStop(); });
        if (EnterUpdateMode()) CompareBlocks();
      }
      // Sent even after a stop: the read-back must not leave in update mode an MCU that ran
      // its application.
      if (outcome_.switched) Restart();
    }
    outcome_.stopSignal = stop_.Signal();
    outcome_.hangUpError = library_.HangUpError();
    if (!outcome_.hangUpError) outcome_.mcuAfter = library_.QueryMcuInformation();
    library_.Disconnect();
    return outcome_;
  }

 private:
  bool LineUp() const { return !library_.HangUpError(); }

  // True once the MCU is in update mode, where it answers reads.
  bool EnterUpdateMode() {
    if (outcome_.mcuBefore->mode.value == mcu::kMcuModeUpdate) return true;
    if (stop_.Requested()) return false;
    outcome_.switched = true;
    outcome_.switchCode = library_.SwitchToUpdateMode();
    return outcome_.switchCode == kMcuEntered && !stop_.Requested();
  }

  void CompareBlocks() {
    progress_.StepStarted(kStep);
    PassProgress progress{.blocksTotal = outcome_.blocksTotal, .bytesTotal = bytesTotal_};
    for (std::uint32_t block = 0; block < outcome_.blocksTotal; ++block) {
      if (stop_.Requested()) return progress_.StepFailed(kStep);
      const std::uint32_t address =
          mcu::kFlashBase + mcu::kApplicationOffset + block * mcu::kBlockLength;
      int code = library_.CompareBlock(block);
      for (unsigned retry = 1;
           code == kMcuBlockReadBackFailed && retry <= retries_ && LineUp() && !stop_.Requested();
           ++retry) {
        progress_.BlockRetried(kStep, block, static_cast<int>(retry), code);
        ++outcome_.retries;
        code = library_.CompareBlock(block);
      }
      if (code == kMcuBlockRefused) {
        ++outcome_.blocksDiffering;
        if (!outcome_.firstDifferingAddress) outcome_.firstDifferingAddress = address;
      } else if (code != kMcuBlockDone) {
        outcome_.readCode = code;
        outcome_.failedAddress = address;
        return progress_.StepFailed(kStep);
      }
      progress.blocksDone = ++outcome_.blocksCompared;
      progress.bytesDone = std::min<std::uint64_t>(
          std::uint64_t{progress.blocksDone} * mcu::kBlockLength, bytesTotal_);
      progress.percent = static_cast<int>(progress.blocksDone * 100ULL / outcome_.blocksTotal);
      progress_.PassProgressed(kStep, progress);
    }
    progress_.StepFinished(kStep);
  }

  void Restart() {
    if (!LineUp()) return;
    progress_.StepStarted(UpdateStep::kReboot);
    outcome_.restartCode = library_.Reboot();
    outcome_.restartAnswerLost = library_.LastCommandResult() == mcu::kMcuCommandNoAnswer;
    if (*outcome_.restartCode == kMcuRebootAccepted) {
      progress_.StepFinished(UpdateStep::kReboot);
    } else {
      progress_.StepFailed(UpdateStep::kReboot);
    }
  }

  mcu::UpdateLibrary& library_;
  unsigned retries_;
  ProgressSink& progress_;
  StopRequest& stop_;
  std::uint64_t bytesTotal_ = 0;
  ReadBackOutcome outcome_;
};

}  // namespace

ReadBackOutcome ReadBackFlash(mcu::UpdateLibrary& library, std::uint64_t imageSize,
                              unsigned retries, ProgressSink& progress, StopRequest& stop) {
  return ReadBack(library, imageSize, retries, progress, stop).Run();
}

}  // namespace kmr4150::updater
