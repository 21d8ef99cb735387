#include "CommandSenders.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "Clock.h"
#include "GuardValues.h"
#include "ManualResetEvent.h"
#include "SerialLink.h"
#include "SerialPort.h"

namespace kmr4150::mcu {

namespace {

// Header, address, length and the longest block.
constexpr std::size_t kMaxMessageLength =
    kFrameHeaderLength + kFlashAddressAndLength + kMaxWriteFlashLength;

void PutLittleEndian32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// Copies `length` bytes of `field` and a terminating zero.
template <std::size_t N>
void CopyTerminated(const std::array<std::uint8_t, N>& field, std::size_t length,
                    std::uint8_t* out) {
  std::copy_n(field.begin(), length, out);
  out[length] = 0;
}

}  // namespace

bool CommandSenders::LinkOpen() const { return link_.IsOpen(); }

template <typename Data, typename Stale>
std::int32_t CommandSenders::Exchange(AnswerSlot<Data>& slot, std::uint8_t commandClass,
                                      std::uint8_t command, std::span<const std::uint8_t> payload,
                                      std::uint32_t timeoutMs, Stale stale) {
  std::array<std::uint8_t, kMaxMessageLength> message{};
  message[0] = kGroupUpdate;
  message[1] = commandClass;
  message[2] = command;
  std::copy(payload.begin(), payload.end(), message.begin() + kFrameHeaderLength);
  std::array<std::uint8_t, EncodedFrameCapacity(kMaxMessageLength)> frame{};
  const std::size_t frameLength = EncodeFrame(
      std::span<const std::uint8_t>(message.data(), kFrameHeaderLength + payload.size()), frame);

  std::uint64_t connection = 0;
  {
    // Held only for the write: a Disconnect or Connect on another thread closes the port
    // while this sender waits.
    const SerialLink::Connection current = link_.Current();
    if (!current.port) {
      return kCmdLinkClosed;
    }
    if (current.port->Write(std::span<const std::uint8_t>(frame.data(), frameLength)) < 0) {
      link_.WriteFailed(current.port.get(), errno);
      return kCmdWriteFailed;
    }
    connection = current.number;
  }
  const std::uint32_t start = clock_.NowMs();
  for (;;) {
    const std::uint32_t waited = clock_.NowMs() - start;
    const bool answered = waited < timeoutMs && clock_.WaitFor(slot.Event(), timeoutMs - waited);
    // A lost link (closed, reopened or hung up) wakes the wait: the answer can no longer come.
    if (link_.ConnectionNumber() != connection) {
      return kCmdLinkClosed;
    }
    if (!answered) {
      return kCmdTimedOut;
    }
    // The answer to an earlier request that timed out: this one's answer is still to come.
    if (!slot.DropIf(stale)) {
      return slot.Status();
    }
  }
}

template <typename Data, typename CopyOut, typename Stale>
std::int32_t CommandSenders::SendQuery(AnswerSlot<Data>& slot, Query query,
                                       std::span<const std::uint8_t> payload, bool outGiven,
                                       CopyOut copyOut, Stale stale) {
  const std::lock_guard lock(commandLock_);
  slot.Clear();
  if (!LinkOpen()) {
    return kCmdLinkClosed;
  }
  if (!outGiven) {
    return kCmdNullPointer;
  }
  const std::int32_t status = Exchange(slot, kClassQuery, static_cast<std::uint8_t>(query), payload,
                                       kAnswerTimeoutMs, stale);
  if (CommandSucceeded(status)) {
    copyOut(slot.Snapshot());
  }
  return status;
}

std::int32_t CommandSenders::SendAction(Action action, std::span<const std::uint8_t> payload,
                                        std::uint32_t timeoutMs, std::int32_t refusal) {
  const std::lock_guard lock(commandLock_);
  AnswerSlot<NoAnswerData>& slot = slots_.ActionSlot(action);
  slot.Clear();
  if (!LinkOpen()) {
    return kCmdLinkClosed;
  }
  if (refusal != 0) {
    return refusal;
  }
  return Exchange(slot, kClassAction, static_cast<std::uint8_t>(action), payload, timeoutMs,
                  NeverStale{});
}

std::int32_t CommandSenders::CmdQueryMode(std::int32_t* mode) {
  return SendQuery(slots_.mode, Query::kMode, {}, mode != nullptr,
                   [&](const ModeAnswer& answer) { *mode = answer.mode; });
}

std::int32_t CommandSenders::CmdQueryDeviceInfo(std::uint8_t* field1, std::uint8_t* field2,
                                                std::uint8_t* field3, std::uint8_t* field4,
                                                std::uint8_t* field5) {
  const bool outGiven = field1 != nullptr && field2 != nullptr && field3 != nullptr &&
                        field4 != nullptr && field5 != nullptr;
  return SendQuery(slots_.deviceInfo, Query::kDeviceInfo, {}, outGiven,
                   [&](const DeviceInfoAnswer& answer) {
                     CopyTerminated(answer.field1, kDeviceInfoFieldLengths[0], field1);
                     CopyTerminated(answer.field2, kDeviceInfoFieldLengths[1], field2);
                     CopyTerminated(answer.field3, kDeviceInfoFieldLengths[2], field3);
                     CopyTerminated(answer.field4, kDeviceInfoFieldLengths[3], field4);
                     CopyTerminated(answer.field5, kDeviceInfoFieldLengths[4], field5);
                   });
}

std::int32_t CommandSenders::CmdQueryDeviceText(std::uint8_t* text) {
  return SendQuery(slots_.deviceText, Query::kDeviceText, {}, text != nullptr,
                   [&](const DeviceTextAnswer& answer) {
                     CopyTerminated(answer.text, kDeviceTextLength, text);
                   });
}

std::int32_t CommandSenders::CmdReadFlash(std::uint32_t address, std::uint8_t* data,
                                          std::uint32_t* dataCount) {
  std::array<std::uint8_t, kFlashAddressAndLength> request{};
  PutLittleEndian32(request.data(), address);
  PutLittleEndian32(request.data() + 4, kReadFlashLength);
  return SendQuery(
      slots_.readFlash, Query::kReadFlash, request, data != nullptr,
      [&](const ReadFlashAnswer& answer) {
        std::copy_n(answer.data.begin(),
                    std::min<std::size_t>(answer.dataCount, answer.data.size()), data);
        if (dataCount != nullptr) {
          *dataCount = answer.dataCount;
        }
      },
      // A late answer for another block, read back before: skipped, so that one
      // late answer costs one retry rather than shifting every later block.
      [address](const ReadFlashAnswer& answer) { return answer.echoedAddress != address; });
}

std::int32_t CommandSenders::CmdQueryFinishState(std::uint8_t* state) {
  return SendQuery(slots_.finishState, Query::kFinishState, {}, state != nullptr,
                   [&](const FinishStateAnswer& answer) { *state = answer.state; });
}

std::int32_t CommandSenders::CmdEnterUpdateMode() { return SendAction(Action::kEnterUpdateMode); }

std::int32_t CommandSenders::CmdAuthoriseUpdate() {
  return SendAction(Action::kAuthoriseUpdate, kGuardWord);
}

std::int32_t CommandSenders::CmdEraseFlash() {
  return SendAction(Action::kEraseFlash, {}, kEraseTimeoutMs);
}

std::int32_t CommandSenders::CmdWriteFlash(std::uint32_t address, std::uint32_t length,
                                           const std::uint8_t* data) {
  if (data == nullptr) {
    return SendAction(Action::kWriteFlash, {}, kAnswerTimeoutMs, kCmdNullPointer);
  }
  // A longer block would not fit the frame buffers on either side.
  if (length > kMaxWriteFlashLength) {
    return SendAction(Action::kWriteFlash, {}, kAnswerTimeoutMs, kCmdDataTooLong);
  }
  std::array<std::uint8_t, kFlashAddressAndLength + kMaxWriteFlashLength> payload{};
  PutLittleEndian32(payload.data(), address);
  PutLittleEndian32(payload.data() + 4, length);
  std::copy_n(data, length, payload.begin() + kFlashAddressAndLength);
  return SendAction(Action::kWriteFlash,
                    std::span<const std::uint8_t>(payload.data(), kFlashAddressAndLength + length));
}

std::int32_t CommandSenders::CmdFinishUpdate() {
  return SendAction(Action::kFinishUpdate, kGuardBlock);
}

std::int32_t CommandSenders::CmdReboot() { return SendAction(Action::kReboot); }

}  // namespace kmr4150::mcu
