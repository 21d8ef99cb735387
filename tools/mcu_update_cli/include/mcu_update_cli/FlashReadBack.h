#pragma once

#include <cstdint>
#include <optional>

#include "UpdateLibrary.h"
#include "mcu_update_cli/ProgressSink.h"
#include "stop_signals/StopRequest.h"

namespace kmr4150::updater {

// What a read-back of the MCU's application area came to.
struct ReadBackOutcome {
  // MCU_Update_Connect's result, and the system's reason when the port could not be opened.
  int connectCode = 0;
  int systemError = 0;
  // What the MCU said of itself after connecting and at the end (when the line was still up).
  std::optional<mcu::McuInformation> mcuBefore;
  std::optional<mcu::McuInformation> mcuAfter;
  // The MCU ran its application and was told to switch to update mode for the read-back.
  bool switched = false;
  // SwitchToUpdateMode's failure (kMcuEnterStopped after a stop), else kMcuEntered.
  int switchCode = kMcuEntered;
  std::uint32_t blocksTotal = 0;
  std::uint32_t blocksCompared = 0;
  std::uint32_t blocksDiffering = 0;
  std::optional<std::uint32_t> firstDifferingAddress;
  // The block whose read-back failed, and CompareBlock's code for it.
  std::optional<std::uint32_t> failedAddress;
  int readCode = kMcuBlockDone;
  unsigned retries = 0;
  // The signal of a stop, once one came (0: none).
  int stopSignal = 0;
  // Reboot's result, when a restart was sent, and whether its answer was lost.
  std::optional<int> restartCode;
  bool restartAnswerLost = false;
  // Set when the serial line hung up: the system's reason (0: none given).
  std::optional<int> hangUpError;

  bool Compared() const { return blocksTotal > 0 && blocksCompared == blocksTotal; }
  bool Matches() const { return Compared() && blocksDiffering == 0; }
};

// --verify: reads back every block of the loaded image's application area with the library's
// read command and compares it with the image; nothing is written to the flash. The MCU
// answers reads in update mode: one that runs its application is switched there without an
// authorisation or an erase, and restarted afterwards, also after a stop, which ends the
// read-back after the block in flight (and cuts the switch's pause short). A block whose
// read-back fails is tried again up to `retries` times while the line is up. The library is
// disconnected at the end.
ReadBackOutcome ReadBackFlash(mcu::UpdateLibrary& library, std::uint64_t imageSize,
                              unsigned retries, ProgressSink& progress, StopRequest& stop);

}  // namespace kmr4150::updater
