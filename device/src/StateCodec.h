// How the simulated board's state file writes the settings and their flash copy: JSON,
// {"settings": {...}, "flash": {...}}, one member per setting under the name it has in
// Settings. A member left out keeps its default, so the file of an older board still loads;
// anything else that is not what the board writes (not JSON, an unknown member, a value of the
// wrong type or beyond 32 bits) makes the file damaged, and the reason names the member.
//
// A text that is not valid UTF-8 (the board keeps its single-byte texts as they were sent) is
// written as the array of its byte values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "BoardSettings.h"

namespace kmr4150::board {

// What the state file keeps: the settings and what SetFlashUpdate last saved of them.
struct StoredSettings {
  Settings settings;
  Settings flash;
  bool operator==(const StoredSettings&) const = default;
};

// A state file is about 2 kB; one this large is not the board's.
inline constexpr std::size_t kMaxStateFileBytes = 1 << 20;

std::string EncodeState(const StoredSettings& state);

struct DecodedState {
  std::optional<StoredSettings> state;
  std::string error;  // why the content is damaged, when state is empty; bounded, printable
};

DecodedState DecodeState(std::string_view content);

}  // namespace kmr4150::board
