#include "SerialLink.h"

#include <utility>

#include "Clock.h"
#include "SerialDevicePath.h"
#include "SerialPort.h"

namespace kmr4150::mcu {

SerialLink::SerialLink(ReceiveThread::FrameHandler handler) : handler_(std::move(handler)) {}

SerialLink::~SerialLink() { Disconnect(); }

std::int32_t SerialLink::Connect() {
  const std::lock_guard lifecycle(lifecycleMutex_);
  // The old thread must never read from a port that is closed (or whose descriptor is reused).
  StopReceiveThread();
  ClosePort();

  std::shared_ptr<SerialPort> port = SerialPort::Open(SerialDevicePath());
  if (!port) {
    return kPortUnavailable;
  }
  port->DiscardQueues();
  {
    const std::lock_guard lock(portMutex_);
    port_ = port;
  }

  auto thread = std::make_unique<ReceiveThread>(port, handler_);
  if (!thread->Start()) {
    ClosePort();
    return kThreadNotCreated;
  }
  receiveThread_ = std::move(thread);

  Clock& clock = ActiveClock();
  const std::uint32_t begin = clock.NowMs();
  while (!receiveThread_->Started()) {
    if (clock.NowMs() - begin > kStartHandshakeMs) {
      break;
    }
    clock.Sleep(1);
  }
  return kConnected;
}

void SerialLink::Disconnect() {
  const std::lock_guard lifecycle(lifecycleMutex_);
  StopReceiveThread();
  ClosePort();
}

std::shared_ptr<SerialPort> SerialLink::Port() const {
  const std::lock_guard lock(portMutex_);
  return port_;
}

void SerialLink::StopReceiveThread() {
  if (receiveThread_) {
    receiveThread_->Stop();
    receiveThread_.reset();
  }
}

void SerialLink::ClosePort() {
  const std::lock_guard lock(portMutex_);
  port_.reset();
}

}  // namespace kmr4150::mcu
