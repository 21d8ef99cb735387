#pragma once

// The one serial link to the MCU: the port and the receive thread, from Connect to Disconnect.

#include <cstdint>
#include <memory>
#include <mutex>

#include "ReceiveThread.h"

namespace kmr4150::mcu {

class SerialPort;

class SerialLink {
 public:
  static constexpr std::int32_t kConnected = 1;
  static constexpr std::int32_t kPortUnavailable = -1;
  static constexpr std::int32_t kThreadNotCreated = -5;
  // Longest wait for the receive thread to report that it runs; Connect succeeds regardless.
  static constexpr std::uint32_t kStartHandshakeMs = 5000;

  explicit SerialLink(ReceiveThread::FrameHandler handler);
  ~SerialLink();
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // Opens (or reopens) the port and starts a fresh receive thread.
  std::int32_t Connect();
  // Stops the receive thread and closes the port; harmless when already closed.
  void Disconnect();

  // The open port, or nullptr when the link is closed. Holding it keeps the device open
  // for a write that overlaps a Disconnect.
  std::shared_ptr<SerialPort> Port() const;
  bool IsOpen() const { return Port() != nullptr; }

 private:
  void StopReceiveThread();
  void ClosePort();

  ReceiveThread::FrameHandler handler_;
  // Connect and Disconnect run one at a time.
  std::mutex lifecycleMutex_;
  mutable std::mutex portMutex_;
  std::shared_ptr<SerialPort> port_;
  std::unique_ptr<ReceiveThread> receiveThread_;
};

}  // namespace kmr4150::mcu
