#pragma once

// A pseudo-terminal whose slave side stands in for the MCU's serial device.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kmr4150::mcu::test {

class PseudoTerminal {
 public:
  PseudoTerminal();  // fails the current test when no pseudo-terminal can be had
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int MasterFd() const { return master_; }

  // Sends bytes towards the library.
  void Write(const std::vector<std::uint8_t>& bytes) const;
  // Reads what the library sent, until `count` bytes came or `timeout` passed.
  std::vector<std::uint8_t> Read(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  int master_ = -1;
  std::string slavePath_;
};

}  // namespace kmr4150::mcu::test
