#pragma once

// The one serial link to the MCU: the port and the receive thread, from Connect to Disconnect.
// The link is lost when it is closed, reopened or when the device hangs up; whoever waits for
// an answer on a lost link is told at once.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ReceiveThread.h"

namespace kmr4150::mcu {

class Clock;
class SerialPort;

class SerialLink {
 public:
  // Longest wait for the receive thread to report that it runs; Connect succeeds regardless.
  static constexpr std::uint32_t kStartHandshakeMs = 5000;

  // Called on the thread that lost the link (a Connect, a Disconnect or the receive thread).
  using LinkLostHandler = std::function<void()>;

  struct Settings {
    Clock* clock = nullptr;                   // the start handshake's clock; required
    std::function<std::string()> devicePath;  // asked at every Connect; required
    ReceiveThread::FrameHandler onFrame;      // required
    LinkLostHandler onLinkLost = [] {};       //
    bool realTimeReceive = true;              // see ReceiveThread::Start
  };

  explicit SerialLink(Settings settings);
  ~SerialLink();
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // Opens (or reopens) the port and starts a fresh receive thread (McuConnectResult).
  std::int32_t Connect();
  // Stops the receive thread and closes the port (after a write in progress on another
  // thread); harmless when already closed.
  void Disconnect();
  // The system's error number of the last Connect that could not open the port, else 0.
  int LastOpenError() const { return lastOpenError_.load(); }
  // Set when the line of the last Connect hung up (the device vanished or its far end closed):
  // the system's error number, 0 when it gave none. A Disconnect is no hang-up.
  std::optional<int> HangUpError() const;
  // A write to `port` failed with `error`: the device is gone, so the link is lost as when the
  // receive thread finds the line hung up. Nothing happens when `port` is no longer the link's.
  void WriteFailed(const SerialPort* port, int error);

  // The open port and the number of the connection it belongs to; a null port when the link
  // is closed. Hold the port only while writing, so that a Disconnect or Connect on another
  // thread is never kept from closing it.
  struct Connection {
    std::shared_ptr<SerialPort> port;
    std::uint64_t number = 0;
  };
  Connection Current() const;
  // Changes whenever a connection ends, so a sender can tell that its answer can no longer come.
  std::uint64_t ConnectionNumber() const { return connectionNumber_.load(); }
  bool IsOpen() const { return Current().port != nullptr; }

 private:
  void StopReceiveThread();
  // Loses the link and waits until nobody holds the port any more, so that it is closed.
  void ClosePort();
  // Forgets the port (it closes once nobody holds it) and reports the loss, when `port` is
  // still the link's port (any port, when null). `hangUpError` is the reason of a hang-up.
  void LoseLink(const SerialPort* port, std::optional<int> hangUpError = std::nullopt);

  Settings settings_;
  // Connect and Disconnect run one at a time.
  std::mutex lifecycleMutex_;
  mutable std::mutex portMutex_;
  std::shared_ptr<SerialPort> port_;
  std::atomic<std::uint64_t> connectionNumber_{0};
  std::atomic<int> lastOpenError_{0};
  std::optional<int> hangUpError_;  // guarded by portMutex_
  std::unique_ptr<ReceiveThread> receiveThread_;
};

}  // namespace kmr4150::mcu
