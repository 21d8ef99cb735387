#pragma once

// The thread that watches the incoming byte stream and cuts frames out of it: it drops
// everything before a start marker, collects the bytes up to the end marker (escapes
// included) and hands them to the frame handler, once per frame. When the device hangs up
// it reports that once and ends, since nothing more can come.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
  // Told once, on the receive thread, that the device hung up, with the system's error number
  // (0 when it gave none).
  using HangUpHandler = std::function<void(int error)>;

  // Result of a pass that found the device gone.
  static constexpr int kHungUp = -10;

  ReceiveThread(std::shared_ptr<SerialPort> port, FrameHandler onFrame, HangUpHandler onHangUp);
  ~ReceiveThread();  // stops the thread
  ReceiveThread(const ReceiveThread&) = delete;
  ReceiveThread& operator=(const ReceiveThread&) = delete;

  // Starts the thread; false when it cannot be created. With `realTime` it asks for a
  // real-time priority, which it gets where the process may have one (root, CAP_SYS_NICE or
  // an RLIMIT_RTPRIO allowance); elsewhere it keeps the normal priority without a word.
  bool Start(bool realTime);
  // True once the thread has begun running.
  bool Started() const { return started_.load(); }
  // Asks the thread to end and waits for it.
  void Stop();

  // One receive pass: 1 for a decoded frame, 0 when nothing came or a stop was asked for,
  // kHungUp when the device is gone, another negative result for a dropped frame.
  int ReceiveOneFrame();

 private:
  void Run(bool realTime);
  bool StopRequested() const { return stopRequested_.load(); }
  // A short pause that a stop request cuts short; it keeps a misbehaving device from spinning.
  void Pause();
  int HangUp(int error);
  // The line's next byte; nothing when a stop was asked for or the line hung up, and the pass
  // then ends with EndedPass().
  std::optional<std::uint8_t> NextByte();
  int EndedPass() const { return hungUp_ ? kHungUp : 0; }

  std::shared_ptr<SerialPort> port_;
  FrameHandler onFrame_;
  HangUpHandler onHangUp_;
  WakeSignal stopSignal_;
  std::atomic<bool> started_{false};
  std::atomic<bool> stopRequested_{false};
  bool hungUp_ = false;  // the passes' own thread only
  std::array<std::uint8_t, kMaxRawFrameLength> raw_{};
  std::thread thread_;
};

}  // namespace kmr4150::mcu
