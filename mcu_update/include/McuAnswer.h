#pragma once

// The MCU's answer to one query: the value it reported, or none and the command's result that
// says why, which the reports show.

#include <cstdint>
#include <optional>

namespace kmr4150::mcu {

template <typename T>
struct McuAnswer {
  std::optional<T> value;  // none: the query was not answered (or not asked)
  // The command's result: 1 with a value; without one 0 an answer of the wrong shape (or no
  // memory to keep it, or the query was not asked), -1 no link, -4 no answer in time.
  std::int32_t code = 0;
};

}  // namespace kmr4150::mcu
