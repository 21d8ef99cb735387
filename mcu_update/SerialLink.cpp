#include "SerialLink.h"

#include <cerrno>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "Clock.h"
#include "KMR4150_MCU_Update.h"
#include "SerialPort.h"

namespace kmr4150::mcu {

SerialLink::SerialLink(Settings settings) : settings_(std::move(settings)) {}

SerialLink::~SerialLink() { Disconnect(); }

std::int32_t SerialLink::Connect() {
  const std::lock_guard lifecycle(lifecycleMutex_);
  // The old thread must never read from a port that is closed (or whose descriptor is reused).
  StopReceiveThread();
  ClosePort();

  {
    const std::lock_guard lock(portMutex_);
    hangUpError_.reset();
  }
  int error = 0;
  std::shared_ptr<SerialPort> port;
  try {
    port = SerialPort::Open(settings_.devicePath(), &error);
  } catch (const std::exception&) {
    error = ENOMEM;  // the path or the shared state could not be allocated
  }
  lastOpenError_.store(port ? 0 : error);
  if (!port) {
    return kMcuConnectPortUnavailable;
  }
  port->DiscardQueues();

  std::unique_ptr<ReceiveThread> thread;
  try {
    const SerialPort* const raw = port.get();
    thread = std::make_unique<ReceiveThread>(port, settings_.onFrame,
                                             [this, raw](int hangUp) { LoseLink(raw, hangUp); });
  } catch (const std::exception&) {
    return kMcuConnectNoThread;
  }
  {
    const std::lock_guard lock(portMutex_);
    port_ = std::move(port);
  }
  if (!thread->Start(settings_.realTimeReceive)) {
    LoseLink(nullptr);
    return kMcuConnectNoThread;
  }
  receiveThread_ = std::move(thread);

  Clock& clock = *settings_.clock;
  const std::uint32_t begin = clock.NowMs();
  while (!receiveThread_->Started()) {
    if (clock.NowMs() - begin > kStartHandshakeMs) {
      break;
    }
    clock.Sleep(1);
  }
  return kMcuConnected;
}

void SerialLink::Disconnect() {
  const std::lock_guard lifecycle(lifecycleMutex_);
  StopReceiveThread();
  ClosePort();
}

std::optional<int> SerialLink::HangUpError() const {
  const std::lock_guard lock(portMutex_);
  return hangUpError_;
}

void SerialLink::WriteFailed(const SerialPort* port, int error) { LoseLink(port, error); }

SerialLink::Connection SerialLink::Current() const {
  const std::lock_guard lock(portMutex_);
  return {port_, connectionNumber_.load()};
}

void SerialLink::StopReceiveThread() {
  if (receiveThread_) {
    receiveThread_->Stop();
    receiveThread_.reset();
  }
}

void SerialLink::ClosePort() {
  std::weak_ptr<SerialPort> closing;
  {
    const std::lock_guard lock(portMutex_);
    closing = port_;
  }
  LoseLink(nullptr);
  // A sender may still be writing to it (for at most the write time-out); the device is
  // closed, and free for the next opener, once it is done.
  while (!closing.expired()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void SerialLink::LoseLink(const SerialPort* port, std::optional<int> hangUpError) {
  {
    const std::lock_guard lock(portMutex_);
    if (!port_ || (port != nullptr && port_.get() != port)) {
      return;
    }
    port_.reset();
    hangUpError_ = hangUpError;
    // Before the waiting senders are woken, so that each of them sees the loss.
    connectionNumber_.fetch_add(1);
  }
  settings_.onLinkLost();
}

}  // namespace kmr4150::mcu
