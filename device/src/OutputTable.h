// Which board values each integer getter reports, in the order of its output
// arguments. The device functions read through this table and the control
// interface writes through it, so both always agree.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "BoardSettings.h"
#include "LiveSignals.h"

namespace kmr4150::board {

using OutputSlot = std::variant<std::int32_t Settings::*, std::int32_t Facts::*, Live>;

struct OutputGetter {
  std::string_view name;
  std::vector<OutputSlot> slots;
};

// The getter of that name, or nullptr for a text getter or an unknown name.
const OutputGetter* FindOutputGetter(std::string_view name);

// Where a text getter takes its text from; index is the DNS server or phone slot.
struct TextGetter {
  std::string_view name;
  std::string& (*field)(BoardState& state, std::size_t index);
  std::size_t indexCount;
};

const TextGetter* FindTextGetter(std::string_view name);

// Whether a device function of that name reads something from the board.
bool IsGetter(std::string_view name);

}  // namespace kmr4150::board
