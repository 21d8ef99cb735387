// The simulated board itself: the MCU's settings with their flash copy, the
// board's fixed facts, the live readings, the calls made to fail, the
// accelerometer, the real-time clock and the connection. Not thread-safe; Board
// guards it with one mutex.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "Accelerometer.h"
#include "BoardSettings.h"
#include "LiveSignals.h"
#include "OutputTable.h"
#include "StoredBoard.h"

namespace kmr4150::board {

class BoardModel {
 public:
  using SteadyClock = std::chrono::steady_clock;

  explicit BoardModel(SteadyClock::time_point powerOn = SteadyClock::now());

  // What programs on one state file share.
  StoredBoard& Stored() { return stored_; }
  BoardState& State() { return stored_.state; }
  board::Settings& Settings() { return stored_.state.settings; }
  const board::Settings& Settings() const { return stored_.state.settings; }
  board::Accelerometer& Accelerometer() { return accelerometer_; }

  bool Connected() const { return connected_; }
  void SetConnected(bool connected) { connected_ = connected; }
  // The MCU does not answer a connection attempt.
  bool ConnectRefused() const { return connectRefused_; }
  void SetConnectRefused(bool refused) { connectRefused_ = refused; }

  // Board clock: time since power-on, moved on by AdvanceClock; once frozen it
  // stands at the time given and moves only by AdvanceClock.
  std::chrono::milliseconds Now() const;
  void AdvanceClock(std::chrono::milliseconds by);
  void FreezeClock(std::chrono::milliseconds at) { frozenAt_ = at; }

  std::int32_t LiveValue(Live value) const;

  // Values of an integer getter in the order of its outputs; nullopt for an unknown getter.
  std::optional<std::vector<std::int32_t>> Outputs(std::string_view getter) const;
  // Sets them (live values stay put from then on); false for an unknown getter or a wrong count.
  bool SetOutputs(std::string_view getter, const std::vector<std::int32_t>& values);

  // The text behind a text getter; nullptr for an unknown getter or index.
  std::string* Text(std::string_view getter, std::size_t index);

  board::Settings& Flash() { return stored_.flash; }
  const board::Settings& Flash() const { return stored_.flash; }

  void SaveToFlash() { stored_.flash = stored_.state.settings; }
  void LoadDefaults() { stored_.state.settings = board::Settings{}; }

  // The calls made to fail.
  CallFailures& Failures() { return stored_.failures; }
  // MCU restart: settings from flash, accelerometer back to its own defaults.
  void RestartMcu();

  void SetRtc(std::int32_t hour, std::int32_t minute, std::int32_t second);
  std::chrono::seconds RtcTimeOfDay() const;

 private:
  std::int32_t SlotValue(const OutputSlot& slot) const;

  SteadyClock::time_point powerOn_;
  std::chrono::milliseconds clockOffset_{0};
  std::optional<std::chrono::milliseconds> frozenAt_;
  StoredBoard stored_;
  board::Accelerometer accelerometer_;
  bool connected_ = false;
  bool connectRefused_ = false;
  std::chrono::seconds rtcSetTo_{0};
  std::chrono::milliseconds rtcSetAt_{0};
};

}  // namespace kmr4150::board
