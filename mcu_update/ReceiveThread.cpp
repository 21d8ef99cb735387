#include "ReceiveThread.h"

#include <poll.h>
#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <exception>
#include <utility>

#include "SerialPort.h"

namespace kmr4150::mcu {

namespace {

constexpr int kPauseMs = 1;
// Above every normal thread, below the kernel's interrupt threads (50).
constexpr int kRealTimePriority = 10;

}  // namespace

ReceiveThread::ReceiveThread(std::shared_ptr<SerialPort> port, FrameHandler onFrame,
                             HangUpHandler onHangUp)
    : port_(std::move(port)), onFrame_(std::move(onFrame)), onHangUp_(std::move(onHangUp)) {}

ReceiveThread::~ReceiveThread() { Stop(); }

bool ReceiveThread::Start(bool realTime) {
  if (!stopSignal_.Valid()) {
    return false;
  }
  try {
    thread_ = std::thread([this, realTime] { Run(realTime); });
  } catch (const std::exception&) {
    return false;  // no thread, or no memory for its state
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

void ReceiveThread::Run(bool realTime) {
  if (realTime) {
    sched_param param{};
    param.sched_priority = kRealTimePriority;
    // Refused without the privilege; the thread then keeps the normal priority.
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  }
  started_.store(true);
  while (!StopRequested() && !hungUp_) {
    ReceiveOneFrame();
  }
  // A hung-up device is closed as soon as nobody else holds it, not when the link is torn down.
  port_.reset();
}

void ReceiveThread::Pause() {
  pollfd entry{stopSignal_.Fd(), POLLIN, 0};
  poll(&entry, 1, kPauseMs);
}

int ReceiveThread::HangUp(int error) {
  if (!hungUp_) {
    hungUp_ = true;
    onHangUp_(error);
  }
  return kHungUp;
}

std::optional<std::uint8_t> ReceiveThread::NextByte() {
  std::uint8_t byte = 0;
  while (!StopRequested()) {
    const SerialPort::ReadResult result = port_->ReadByte(byte, stopSignal_);
    if (result == SerialPort::ReadResult::kHungUp) {
      HangUp(port_->HangUpError());
      return std::nullopt;
    }
    if (result == SerialPort::ReadResult::kByte) {
      return byte;
    }
  }
  return std::nullopt;
}

int ReceiveThread::ReceiveOneFrame() {
  if (hungUp_) {
    return kHungUp;
  }
  // An idle link blocks here instead of polling the queue.
  switch (port_->WaitForInput(stopSignal_)) {
    case SerialPort::InputWait::kInterrupted:
      return 0;
    case SerialPort::InputWait::kHungUp:
      return HangUp(port_->HangUpError());
    case SerialPort::InputWait::kReady:
      break;
  }
  const int queued = port_->QueuedInputBytes();
  if (queued < 0) {
    return HangUp(errno);
  }
  if (queued == 0) {
    Pause();
    return 0;
  }

  for (;;) {
    const std::optional<std::uint8_t> byte = NextByte();
    if (!byte) {
      return EndedPass();
    }
    if (*byte == kFrameStart) {
      break;
    }
  }

  std::size_t collected = 0;
  for (;;) {
    const std::optional<std::uint8_t> next = NextByte();
    if (!next) {
      return EndedPass();
    }
    const std::uint8_t byte = *next;
    if (byte == kFrameStart) {
      collected = 0;  // a new frame begins; the partial one is abandoned
    } else if (byte == kFrameEnd) {
      return onFrame_(std::span<const std::uint8_t>(raw_.data(), collected));
    } else if (collected == raw_.size()) {
      return kFrameTooLong;  // the rest is dropped by the next pass's hunt for a start marker
    } else {
      raw_[collected++] = byte;
    }
  }
}

}  // namespace kmr4150::mcu
