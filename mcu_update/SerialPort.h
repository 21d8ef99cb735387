#pragma once

// A serial port over termios, set up the way the MCU's update protocol expects:
// 115200 baud, 8 data bits, no parity, one stop bit, no flow control, DTR and RTS off, raw.
// The settings the device had before are put back when the port closes.

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "files/UniqueFd.h"

namespace kmr4150::mcu {

class WakeSignal;

class SerialPort {
 public:
  // A one-byte read that finds nothing gives up after this long.
  static constexpr int kReadTimeoutMs = 600;
  // A write of a whole run gives up after this long.
  static constexpr int kWriteTimeoutMs = 1500;

  // Opens `devicePath` for exclusive use and configures it; nullptr when the device cannot
  // be opened (or is held by another opener) or cannot be configured. `error` (when given)
  // gets the system's error number of the step that failed.
  static std::unique_ptr<SerialPort> Open(const std::string& devicePath, int* error = nullptr);

  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Writes `bytes`, giving up on the rest after the write time-out. Returns the number of
  // bytes written, or -1 when the device reports an error (errno tells which).
  long Write(std::span<const std::uint8_t> bytes);

  // kHungUp: the device is gone (the far end closed the line, the adapter was unplugged);
  // nothing more will come from it. HangUpError() then tells the system's reason.
  enum class ReadResult { kByte, kTimedOut, kInterrupted, kHungUp };
  // Reads one byte, waiting up to the read time-out; `interrupt` ends the wait early.
  ReadResult ReadByte(std::uint8_t& byte, const WakeSignal& interrupt);

  enum class InputWait { kReady, kInterrupted, kHungUp };
  // Blocks until input is queued, the device hangs up or `interrupt` is raised.
  InputWait WaitForInput(const WakeSignal& interrupt);

  // Bytes waiting in the receive queue, or -1 when the device cannot tell (it is gone).
  int QueuedInputBytes() const;

  // The system's error number behind the last kHungUp (for a terminal EIO), 0 when the system
  // gave none. Read it on the thread that was told of the hang-up.
  int HangUpError() const { return hangUpError_; }

  // Drops whatever waits in the transmit and receive queues.
  void DiscardQueues();

 private:
  // Takes the descriptor only once constructed: a failed allocation leaves it with the caller.
  SerialPort(files::UniqueFd&& fd, const termios& saved) : fd_(std::move(fd)), saved_(saved) {}

  // The system's reason for a hang-up that a read showed as end of file or a poll as POLLHUP.
  int HangUpReason() const;

  files::UniqueFd fd_;
  termios saved_;  // as the device was before we configured it
  int hangUpError_ = 0;
};

}  // namespace kmr4150::mcu
