// How the simulated board's state file writes what every program on the board shares: JSON,
//   {"settings": {...}, "flash": {...}, "facts": {...},
//    "readings": {"batteryVoltage": 3650, ...},
//    "failures": {"GetSupplyVoltage": {"result": 0, "left": 2}, ...}}
// with one member per setting or fact under the name it has in Settings or Facts, the readings
// set from outside under their names in kLiveNames (a reading left out moves with the board's
// clock), and the calls made to fail under their function's name ("left" left out: until
// cleared). A member left out keeps its default, so the file of an older board still loads;
// anything else that is not what the board writes (not JSON, an unknown member, a value of the
// wrong type or beyond 32 bits, a failure's count below 1) makes the file damaged, and the
// reason names the member.
//
// A text that is not valid UTF-8 (the board keeps its single-byte texts as they were sent) is
// written as the array of its byte values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "StoredBoard.h"

namespace kmr4150::board {

// A state file is about 2 kB; one this large is not the board's.
inline constexpr std::size_t kMaxStateFileBytes = 1 << 20;

std::string EncodeState(const StoredBoard& state);

struct DecodedState {
  std::optional<StoredBoard> state;
  std::string error;  // why the content is damaged, when state is empty; bounded, printable
};

DecodedState DecodeState(std::string_view content);

}  // namespace kmr4150::board
