// What a simulated board shares with the other programs on its state file (see StateFile).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "BoardSettings.h"
#include "CallFailures.h"
#include "LiveSignals.h"

namespace kmr4150::board {

// Readings set from outside; an empty one moves with the board's clock.
using PinnedReadings = std::array<std::optional<std::int32_t>, kLiveCount>;

// The settings and facts, what SetFlashUpdate last saved of the settings, the readings set
// from outside and the calls made to fail.
struct StoredBoard {
  BoardState state;
  Settings flash;
  PinnedReadings readings{};
  CallFailures failures;
  bool operator==(const StoredBoard&) const = default;
};

}  // namespace kmr4150::board
