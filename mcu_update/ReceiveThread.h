#pragma once

// The thread that watches the incoming byte stream and cuts frames out of it: it drops
// everything before a start marker, collects the bytes up to the end marker (escapes
// included) and hands them to the frame handler, once per frame.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>

#include "FrameCodec.h"
#include "WakeSignal.h"

namespace kmr4150::mcu {

class SerialPort;

class ReceiveThread {
 public:
  // Gets the bytes between the markers; its result is the pass's result.
  using FrameHandler = std::function<int(std::span<const std::uint8_t> raw)>;

  ReceiveThread(std::shared_ptr<SerialPort> port, FrameHandler handler);
  ~ReceiveThread();  // stops the thread
  ReceiveThread(const ReceiveThread&) = delete;
  ReceiveThread& operator=(const ReceiveThread&) = delete;

  // Starts the thread; false when it cannot be created.
  bool Start();
  // True once the thread has begun running.
  bool Started() const { return started_.load(); }
  // Asks the thread to end and waits for it.
  void Stop();

  // One receive pass: 1 for a decoded frame, 0 when nothing came or a stop was asked for,
  // negative for a dropped frame.
  int ReceiveOneFrame();

 private:
  void Run();
  bool StopRequested() const { return stopRequested_.load(); }
  // A short pause that a stop request cuts short; it keeps a failing device from spinning.
  void Pause();

  std::shared_ptr<SerialPort> port_;
  FrameHandler handler_;
  WakeSignal stopSignal_;
  std::atomic<bool> started_{false};
  std::atomic<bool> stopRequested_{false};
  std::array<std::uint8_t, kMaxRawFrameLength> raw_{};
  std::thread thread_;
};

}  // namespace kmr4150::mcu
