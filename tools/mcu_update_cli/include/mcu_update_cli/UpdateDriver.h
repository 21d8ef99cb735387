#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UpdateLibrary.h"
#include "mcu_update_cli/LoadedImage.h"
#include "mcu_update_cli/ProgressSink.h"
#include "mcu_update_cli/UpdateStep.h"
#include "stop_signals/StopRequest.h"

namespace kmr4150::updater {

struct UpdateOutcome {
  bool succeeded = false;
  // Stopped on request before `failedStep` (or before the next block of it).
  bool interrupted = false;
  // Ended by the updater's own refusal once connected, before anything could change the MCU.
  bool refused = false;
  int stopSignal = 0;  // the signal that asked for the stop
  // A stop that came once the firmware was complete, held back so that the finish and the
  // restart were carried out: the step it came in (or before).
  std::optional<UpdateStep> stopHeldBackIn;
  UpdateStep failedStep = UpdateStep::kLoadImage;
  int code = 0;
  // The result of the command that made the step fail (UpdateLibrary::LastCommandResult):
  // tells an answer that was lost from a refusal.
  int commandResult = mcu::kMcuCommandAnswered;
  // The system's error number behind a file or device that could not be opened, else 0.
  int systemError = 0;
  // Set when the serial line hung up during the update: the system's reason (0: none given).
  std::optional<int> hangUpError;
  // The block that failed, for the block passes (0 is the block at 0x08010000).
  std::optional<std::uint32_t> failedBlock;
  // The image as loaded, once it is; every later step and the report use these bytes.
  std::shared_ptr<const LoadedImage> image;
  std::uint64_t imageSize = 0;
  std::uint32_t blocksTotal = 0;
  std::uint32_t blocksWritten = 0;
  std::uint32_t blocksVerified = 0;
  unsigned retries = 0;  // blocks tried again, in both passes
  // What the MCU said of itself after connecting and at the end, when asked for.
  std::optional<mcu::McuInformation> mcuBefore;
  std::optional<mcu::McuInformation> mcuAfter;
  // What the MCU said when asked to settle an answer that was lost, and what that settled.
  std::vector<std::string> notes;
};

// Runs a whole update through a library in the order its functions are built for: load and
// check the image (before the MCU is touched), connect, ask the MCU what it says of itself,
// enter update mode and erase, write, verify, finish, restart, disconnect. A failed block is tried
// again up to `retries` times unless the line hung up; every other failure ends the update at once,
// except where asking the MCU shows that a lost answer hid a success. A stop is looked at before
// every step and block and cuts the mode switch's pause short: before the erase it leaves the flash
// as it was. Once the last block is verified the firmware is complete: a stop is then held back
// until the finish and the restart are done, since stopping there would leave the MCU in update
// mode. With `askMcu` the MCU's information is asked again before disconnecting.
class UpdateDriver {
 public:
  struct Settings {
    unsigned retries = 0;
    bool askMcu = false;
    // Ask the MCU's information at the end of an update that finished, even without askMcu.
    bool askMcuWhenFinished = false;
    // Given the image once it is loaded, before it is checked and the serial line is opened:
    // false ends the update there, as a failed image check.
    std::function<bool(const LoadedImage&)> mayConnect{};
    // Given what the MCU said of itself after connecting, before anything is sent that may
    // change it: false ends the update there, the MCU untouched (UpdateOutcome::refused).
    std::function<bool(const mcu::McuInformation&)> mayChangeFlash{};
    std::uint32_t largestImage = mcu::UpdateLibrary::kLargestFlash;
  };

  UpdateDriver(mcu::UpdateLibrary& library, ProgressSink& progress, Settings settings,
               StopRequest& stop)
      : library_(library), progress_(progress), settings_(settings), stop_(stop) {}

  UpdateOutcome Run(const std::string& imagePath);
  // The first step alone: reads the image and loads it into the library, leaving it there.
  UpdateOutcome Load(const std::string& imagePath);

 private:
  // Each returns false when the update ends there, with the reason in outcome_.
  bool RunSteps(const std::string& imagePath);
  bool LoadImage(const std::string& imagePath);
  bool EnterUpdateModeAndErase();
  bool FinishUpdate();
  bool RestartMcu();
  bool RunStep(UpdateStep step, int result, int success = 1);
  bool RunPass(UpdateStep step);
  int RunBlockWithRetries(UpdateStep step, std::uint32_t block);
  bool Fail(UpdateStep step, int code);
  // Ends the update by a stop before `step` or during it; the step shows as interrupted.
  bool Interrupt(UpdateStep step, int code = 0);
  void Start(UpdateStep step);
  // Notes a stop that came during `step` or before it, which is carried out all the same.
  void NoteHeldBackStop(UpdateStep step);
  bool StopRequested() const { return stop_.Requested(); }
  // Whether the line is still there to ask the MCU over.
  bool LineUp() const { return !library_.HangUpError(); }

  mcu::UpdateLibrary& library_;
  ProgressSink& progress_;
  Settings settings_;
  StopRequest& stop_;
  UpdateOutcome outcome_;
  bool connected_ = false;
  std::optional<UpdateStep> started_;
};

}  // namespace kmr4150::updater
