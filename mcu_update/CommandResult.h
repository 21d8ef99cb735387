#pragma once

// What a command sender returns: success, the MCU's own refusal, or one of the results every
// sender may return besides its answer.

#include <cstdint>

namespace kmr4150::mcu {

// A query answered, or an action whose result byte says success.
inline constexpr std::int32_t kCmdSucceeded = 1;
// The link is closed (nothing sent), or it was lost while the sender waited for the answer.
inline constexpr std::int32_t kCmdLinkClosed = -1;
inline constexpr std::int32_t kCmdWriteFailed = -2;
inline constexpr std::int32_t kCmdTimedOut = -4;      // no answer within the time-out
inline constexpr std::int32_t kCmdNullPointer = -13;  // nothing sent
inline constexpr std::int32_t kCmdDataTooLong = -14;  // CmdWriteFlash only; nothing sent

constexpr bool CommandSucceeded(std::int32_t result) { return result == kCmdSucceeded; }

}  // namespace kmr4150::mcu
