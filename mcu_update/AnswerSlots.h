#pragma once

// The eleven answer slots, one per command, and the receive side that fills them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "AnswerSlot.h"
#include "FrameCodec.h"
#include "Protocol.h"

namespace kmr4150::mcu {

struct ModeAnswer {
  std::uint8_t mode;
};

// What a slot keeps of each of the device information's five fields, zero-filled before the
// field is copied in: room beyond the field's length on the line (kDeviceInfoFieldLengths), of
// which a sender hands on only that length.
inline constexpr std::array<std::size_t, 5> kDeviceInfoFieldRoom{16, 16, 32, 32, 32};
// The most bytes of text a device-text answer carries; a longer answer is cut to them.
inline constexpr std::size_t kDeviceTextAnswerMax = 32;

struct DeviceInfoAnswer {
  std::array<std::uint8_t, kDeviceInfoFieldRoom[0]> field1;
  std::array<std::uint8_t, kDeviceInfoFieldRoom[1]> field2;
  std::array<std::uint8_t, kDeviceInfoFieldRoom[2]> field3;
  std::array<std::uint8_t, kDeviceInfoFieldRoom[3]> field4;
  std::array<std::uint8_t, kDeviceInfoFieldRoom[4]> field5;
};

struct DeviceTextAnswer {
  std::array<std::uint8_t, kDeviceTextAnswerMax> text;
};

struct ReadFlashAnswer {
  static constexpr std::size_t kMaxData = kReadFlashMaxData;
  std::uint32_t echoedAddress;
  std::uint32_t dataCount;  // as the MCU sent it, even beyond kMaxData
  std::array<std::uint8_t, kMaxData> data;
};

struct FinishStateAnswer {
  std::uint8_t state;
};

class AnswerSlots {
 public:
  AnswerSlot<ModeAnswer> mode;
  AnswerSlot<DeviceInfoAnswer> deviceInfo;
  AnswerSlot<DeviceTextAnswer> deviceText;
  AnswerSlot<ReadFlashAnswer> readFlash;
  AnswerSlot<FinishStateAnswer> finishState;
  std::array<AnswerSlot<NoAnswerData>, kActionCount> actions;

  AnswerSlot<NoAnswerData>& ActionSlot(Action action) {
    return actions[static_cast<std::size_t>(action) - 1];
  }

  // Wakes every waiting sender without an answer: the link they sent on is gone.
  void WakeAll();

  // Receive thread: decodes the bytes collected between the markers and dispatches the answer.
  // Returns the decoder's result; a rejected frame wakes nobody.
  int ReceiveFrame(std::span<const std::uint8_t> raw);

  // Fills the slot the header names, if any, and sets its event. An answer of the wrong
  // shape sets the event without storing anything, so the sender returns 0 at once.
  void DispatchAnswer(const FrameHeader& header, std::span<const std::uint8_t> payload);

 private:
  void DispatchQuery(std::uint8_t command, std::span<const std::uint8_t> payload);
  void DispatchAction(std::uint8_t command, std::span<const std::uint8_t> payload);

  DecodedFrame decoded_;  // used by the receive thread alone
};

}  // namespace kmr4150::mcu
