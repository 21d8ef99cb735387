// The shapes the device functions come in (integer getter, text getter,
// settings setter, text setter), each one path through Board::Handle.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Board.h"
#include "BoardSettings.h"

namespace kmr4150::board::api {

using Args = std::vector<std::int64_t>;

// A call of an MCU function that reads (a getter), without a text argument.
inline Board::Call McuReading(std::string_view function, Args args = {}) {
  return {function, std::move(args), {}, Board::Access::kConnected, Board::Effect::kReads};
}

// Copies the values the output table gives for getter into the outputs; fails on a null output.
std::int32_t ReadOutputs(std::string_view getter, std::initializer_list<std::int32_t*> outputs);

// Copies the text behind getter (at index: DNS server or phone slot) into the buffer; call is
// a reading.
std::int32_t ReadText(Board::Call call, std::int32_t index, char* buffer, std::int32_t size);

// Validates and stores integer settings: apply returns false to refuse the values.
std::int32_t ChangeSettings(std::string_view setter, Args args,
                            const std::function<bool(Settings&)>& apply);

// Same for a text setting; a text that could not be taken from the caller is refused.
std::int32_t ChangeText(std::string_view setter, Args args, std::optional<std::string> text,
                        const std::function<bool(Settings&, const std::string&)>& apply);

bool AllSwitches(std::initializer_list<std::int32_t> values);

// A setting of one value that must lie in min..max (a switch: 0..1).
std::int32_t ChangeOne(std::string_view setter, std::int32_t value, std::int32_t min,
                       std::int32_t max, std::int32_t Settings::*field);
inline std::int32_t ChangeSwitch(std::string_view setter, std::int32_t value,
                                 std::int32_t Settings::*field) {
  return ChangeOne(setter, value, 0, 1, field);
}

}  // namespace kmr4150::board::api
