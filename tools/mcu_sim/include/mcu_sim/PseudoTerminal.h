#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kmr4150::mcusim {

// The MCU's end of a serial line: the master side of a pseudo-terminal whose slave
// side (DevicePath) a client opens as if it were a serial port. Throws std::system_error
// when no pseudo-terminal can be had, so that a device path is never left empty.
class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& DevicePath() const { return devicePath_; }
  int MasterFd() const { return masterFd_; }

  // Reads what is queued, without blocking; returns the number of bytes (0 when none).
  std::size_t ReadAvailable(std::span<std::uint8_t> buffer);
  // Writes what the line's queue has room for, without blocking; returns the count.
  std::size_t WriteSome(std::span<const std::uint8_t> bytes);

  // Closes the MCU's end, as when the line is unplugged: the client's device hangs up. Call it
  // on the thread that reads and writes the master side.
  void HangUp();

 private:
  int masterFd_ = -1;
  // Held open so that the line keeps its raw settings and the master never sees a
  // hang-up while no client has the device open.
  int slaveFd_ = -1;
  std::string devicePath_;
};

}  // namespace kmr4150::mcusim
