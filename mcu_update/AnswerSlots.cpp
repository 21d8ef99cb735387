#include "AnswerSlots.h"

#include <algorithm>

namespace kmr4150::mcu {

namespace {

// Copies payload[offset, offset + field.size()) into `field`; bytes the payload lacks read as zero.
template <std::size_t N>
void CopyField(std::array<std::uint8_t, N>& field, std::span<const std::uint8_t> payload,
               std::size_t offset, std::size_t length) {
  field.fill(0);
  if (offset < payload.size()) {
    const std::size_t available = std::min(length, payload.size() - offset);
    std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(offset), available, field.begin());
  }
}

std::uint32_t LittleEndian32(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

void AnswerSlots::WakeAll() {
  mode.Signal();
  deviceInfo.Signal();
  deviceText.Signal();
  readFlash.Signal();
  finishState.Signal();
  for (AnswerSlot<NoAnswerData>& action : actions) {
    action.Signal();
  }
}

int AnswerSlots::ReceiveFrame(std::span<const std::uint8_t> raw) {
  const int result = DecodeFrame(raw, decoded_);
  if (result == kFrameDecoded) {
    DispatchAnswer(decoded_.Header(), decoded_.Payload());
  }
  return result;
}

void AnswerSlots::DispatchAnswer(const FrameHeader& header, std::span<const std::uint8_t> payload) {
  if (header.group != kGroupUpdate) {
    return;
  }
  if (header.commandClass == kClassQuery) {
    DispatchQuery(header.command, payload);
  } else if (header.commandClass == kClassAction) {
    DispatchAction(header.command, payload);
  }
}

void AnswerSlots::DispatchQuery(std::uint8_t command, std::span<const std::uint8_t> payload) {
  switch (static_cast<Query>(command)) {
    case Query::kMode:
      if (payload.size() == 1) {
        mode.Store(kCmdSucceeded, [&](ModeAnswer& answer) { answer.mode = payload[0]; });
      }
      mode.Signal();
      break;
    case Query::kDeviceInfo:
      if (!payload.empty()) {
        deviceInfo.Store(kCmdSucceeded, [&](DeviceInfoAnswer& answer) {
          std::size_t offset = 0;
          const auto next = [&](auto& field, std::size_t index) {
            CopyField(field, payload, offset, kDeviceInfoFieldLengths[index]);
            offset += kDeviceInfoFieldLengths[index];
          };
          next(answer.field1, 0);
          next(answer.field2, 1);
          next(answer.field3, 2);
          next(answer.field4, 3);
          next(answer.field5, 4);
        });
      }
      deviceInfo.Signal();
      break;
    case Query::kDeviceText:
      if (!payload.empty()) {
        deviceText.Store(kCmdSucceeded, [&](DeviceTextAnswer& answer) {
          CopyField(answer.text, payload, 0, answer.text.size());
        });
      }
      deviceText.Signal();
      break;
    case Query::kReadFlash:
      if (payload.size() >= 4) {
        readFlash.Store(kCmdSucceeded, [&](ReadFlashAnswer& answer) {
          answer.echoedAddress = LittleEndian32(payload);
          answer.dataCount = static_cast<std::uint32_t>(payload.size() - 4);
          CopyField(answer.data, payload, 4, answer.data.size());
        });
      }
      readFlash.Signal();
      break;
    case Query::kFinishState:
      if (payload.size() == 1) {
        finishState.Store(kCmdSucceeded,
                          [&](FinishStateAnswer& answer) { answer.state = payload[0]; });
      }
      finishState.Signal();
      break;
    default:
      break;  // not a command of ours: nobody waits for it
  }
}

void AnswerSlots::DispatchAction(std::uint8_t command, std::span<const std::uint8_t> payload) {
  if (command < 1 || command > kActionCount) {
    return;
  }
  AnswerSlot<NoAnswerData>& slot = actions[command - 1u];
  if (payload.size() == 1) {
    slot.Store(payload[0], [](NoAnswerData&) {});
  }
  slot.Signal();
}

}  // namespace kmr4150::mcu
