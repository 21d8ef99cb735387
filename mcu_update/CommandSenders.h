#pragma once

// The eleven commands of the update protocol. Each sender puts one request frame on the
// link and waits for the answer frame with the same header; one command is in flight at a time.

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

#include "AnswerSlots.h"
#include "CommandResult.h"

namespace kmr4150::mcu {

class Clock;
class SerialLink;

inline constexpr std::uint32_t kAnswerTimeoutMs = 2000;
inline constexpr std::uint32_t kEraseTimeoutMs = 20000;

// Longest CmdWriteFlash block whose frame fits the MCU's 4096-byte receive buffer even when
// every byte has to be escaped.
inline constexpr std::uint32_t kMaxWriteFlashLength = 2035;
inline constexpr std::uint32_t kReadFlashLength = kBlockLength;

// The answer of the device information query: its five fields, each with room for a
// terminating zero.
struct DeviceInfoFields {
  std::array<std::uint8_t, kDeviceInfoFieldLengths[0] + 1> field1{};
  std::array<std::uint8_t, kDeviceInfoFieldLengths[1] + 1> field2{};
  std::array<std::uint8_t, kDeviceInfoFieldLengths[2] + 1> field3{};
  std::array<std::uint8_t, kDeviceInfoFieldLengths[3] + 1> field4{};
  std::array<std::uint8_t, kDeviceInfoFieldLengths[4] + 1> field5{};
};
// The answer of the device text query, with room for a terminating zero.
using DeviceTextBuffer = std::array<std::uint8_t, kDeviceTextLength + 1>;

class CommandSenders {
 public:
  CommandSenders(SerialLink& link, AnswerSlots& slots, Clock& clock)
      : link_(link), slots_(slots), clock_(clock) {}

  // Queries: kCmdSucceeded and the out values written, 0 for an answer of the wrong shape (out
  // values untouched), or one of the common results above.
  std::int32_t CmdQueryMode(std::int32_t* mode);
  // Buffers of at least 9, 9, 17, 17 and 17 bytes: each gets its field and a terminating zero.
  std::int32_t CmdQueryDeviceInfo(std::uint8_t* field1, std::uint8_t* field2, std::uint8_t* field3,
                                  std::uint8_t* field4, std::uint8_t* field5);
  std::int32_t CmdQueryDeviceInfo(DeviceInfoFields& fields) {
    return CmdQueryDeviceInfo(fields.field1.data(), fields.field2.data(), fields.field3.data(),
                              fields.field4.data(), fields.field5.data());
  }
  // A buffer of at least kDeviceTextLength + 1 bytes (DeviceTextBuffer): the text and a
  // terminating zero.
  std::int32_t CmdQueryDeviceText(std::uint8_t* text);
  // Asks for kReadFlashLength bytes at `address`. `data` (at least kReadFlashMaxData bytes)
  // gets the bytes the MCU sent, at most kReadFlashMaxData; `dataCount`, when given, how many it
  // sent. An answer that echoes another address (late, for an earlier request) is skipped.
  std::int32_t CmdReadFlash(std::uint32_t address, std::uint8_t* data,
                            std::uint32_t* dataCount = nullptr);
  std::int32_t CmdQueryFinishState(std::uint8_t* state);

  // Actions: the MCU's result byte (kCmdSucceeded is success), 0 for an answer of the wrong shape,
  // or one of the common results above.
  std::int32_t CmdEnterUpdateMode();
  std::int32_t CmdAuthoriseUpdate();
  std::int32_t CmdEraseFlash();
  std::int32_t CmdWriteFlash(std::uint32_t address, std::uint32_t length, const std::uint8_t* data);
  std::int32_t CmdFinishUpdate();
  std::int32_t CmdReboot();

 private:
  // Answers that cannot be told from the one awaited: every answer is taken.
  struct NeverStale {
    template <typename Data>
    bool operator()(const Data&) const {
      return false;
    }
  };

  // Sends and waits for the answer; an answer for which `stale` holds is skipped and the wait
  // goes on for what is left of the time-out.
  template <typename Data, typename Stale>
  std::int32_t Exchange(AnswerSlot<Data>& slot, std::uint8_t commandClass, std::uint8_t command,
                        std::span<const std::uint8_t> payload, std::uint32_t timeoutMs,
                        Stale stale);
  // Takes the command lock, clears the slot, tests the link and the out pointers, then exchanges.
  template <typename Data, typename CopyOut, typename Stale = NeverStale>
  std::int32_t SendQuery(AnswerSlot<Data>& slot, Query query, std::span<const std::uint8_t> payload,
                         bool outGiven, CopyOut copyOut, Stale stale = {});
  // As SendQuery; a non-zero `refusal` is returned after the link test instead of sending.
  std::int32_t SendAction(Action action, std::span<const std::uint8_t> payload = {},
                          std::uint32_t timeoutMs = kAnswerTimeoutMs, std::int32_t refusal = 0);
  bool LinkOpen() const;

  SerialLink& link_;
  AnswerSlots& slots_;
  Clock& clock_;
  std::mutex commandLock_;
};

}  // namespace kmr4150::mcu
