#pragma once

// A serial port over termios, set up the way the MCU's update protocol expects:
// 115200 baud, 8 data bits, no parity, one stop bit, no flow control, DTR and RTS off, raw.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kmr4150::mcu {

class WakeSignal;

class SerialPort {
 public:
  // A one-byte read that finds nothing gives up after this long.
  static constexpr int kReadTimeoutMs = 600;
  // A write of a whole run gives up after this long.
  static constexpr int kWriteTimeoutMs = 1500;

  // Opens `devicePath` for exclusive use and configures it; nullptr when the device cannot
  // be opened (or is held by another opener) or cannot be configured.
  static std::unique_ptr<SerialPort> Open(const std::string& devicePath);

  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Writes `bytes`, giving up on the rest after the write time-out. Returns the number of
  // bytes written, or -1 when the device reports an error.
  long Write(std::span<const std::uint8_t> bytes);

  enum class ReadResult { kByte, kTimedOut, kFailed, kInterrupted };
  // Reads one byte, waiting up to the read time-out; `interrupt` ends the wait early.
  ReadResult ReadByte(std::uint8_t& byte, const WakeSignal& interrupt);

  // Blocks until the device has something to report (input, hang-up or error) or
  // `interrupt` is raised; false in the latter case.
  bool WaitForInput(const WakeSignal& interrupt);

  // Bytes waiting in the receive queue, or -1 when the device cannot tell.
  int QueuedInputBytes() const;

  // Drops whatever waits in the transmit and receive queues.
  void DiscardQueues();

 private:
  explicit SerialPort(int fd) : fd_(fd) {}

  int fd_;
};

}  // namespace kmr4150::mcu
