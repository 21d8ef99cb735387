#include "ReceiveThread.h"

#include <poll.h>

#include <system_error>
#include <utility>

#include "SerialPort.h"

namespace kmr4150::mcu {

namespace {

constexpr int kPauseMs = 1;

}  // namespace

ReceiveThread::ReceiveThread(std::shared_ptr<SerialPort> port, FrameHandler handler)
    : port_(std::move(port)), handler_(std::move(handler)) {}

ReceiveThread::~ReceiveThread() { Stop(); }

bool ReceiveThread::Start() {
  if (!stopSignal_.Valid()) {
    return false;
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void ReceiveThread::Stop() {
  stopRequested_.store(true);
  stopSignal_.Raise();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void ReceiveThread::Run() {
  started_.store(true);
  while (!StopRequested()) {
    ReceiveOneFrame();
  }
}

void ReceiveThread::Pause() {
  pollfd entry{stopSignal_.Fd(), POLLIN, 0};
  poll(&entry, 1, kPauseMs);
}

int ReceiveThread::ReceiveOneFrame() {
  // An idle link blocks here instead of polling the queue.
  if (!port_->WaitForInput(stopSignal_)) {
    return 0;
  }
  if (port_->QueuedInputBytes() <= 0) {
    Pause();
    return 0;
  }

  std::uint8_t byte = 0;
  for (;;) {
    if (StopRequested()) {
      return 0;
    }
    const SerialPort::ReadResult result = port_->ReadByte(byte, stopSignal_);
    if (result == SerialPort::ReadResult::kByte && byte == kFrameStart) {
      break;
    }
    if (result == SerialPort::ReadResult::kFailed) {
      Pause();
    }
  }

  std::size_t collected = 0;
  for (;;) {
    if (StopRequested()) {
      return 0;
    }
    const SerialPort::ReadResult result = port_->ReadByte(byte, stopSignal_);
    if (result != SerialPort::ReadResult::kByte) {
      if (result == SerialPort::ReadResult::kFailed) {
        Pause();
      }
      continue;
    }
    if (byte == kFrameStart) {
      collected = 0;  // a new frame begins; the partial one is abandoned
    } else if (byte == kFrameEnd) {
      return handler_(std::span<const std::uint8_t>(raw_.data(), collected));
    } else if (collected == raw_.size()) {
      return kFrameTooLong;  // the rest is dropped by the next pass's hunt for a start marker
    } else {
      raw_[collected++] = byte;
    }
  }
}

}  // namespace kmr4150::mcu
