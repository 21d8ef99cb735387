// Arbitrary bytes on the serial line through the receive pass, on a pseudo-terminal as in the
// tests. The bytes are followed by an empty frame, so that every pass ends on what is queued
// instead of waiting for more; the passes must hand on only what lies between the markers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "ReceiveThread.h"
#include "SerialPort.h"
#include "mcu_sim/PseudoTerminal.h"

namespace {

// The line's receive buffer holds 4095 bytes; longer inputs are cut.
constexpr std::size_t kMaxInput = 2048;

struct Line {
  kmr4150::mcusim::PseudoTerminal terminal;
  std::shared_ptr<kmr4150::mcu::SerialPort> port =
      kmr4150::mcu::SerialPort::Open(terminal.DevicePath());
  std::size_t handedOn = 0;
  std::unique_ptr<kmr4150::mcu::ReceiveThread> pass = std::make_unique<kmr4150::mcu::ReceiveThread>(
      port,
      [this](std::span<const std::uint8_t> raw) {
        for (const std::uint8_t byte : raw) {
          if (byte == 0xF1 || byte == 0xF2) std::abort();  // markers are never collected
        }
        handedOn += raw.size();
        return 1;
      },
      [](int) { std::abort(); });
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Line line;
  if (!line.port) std::abort();
  std::vector<std::uint8_t> bytes(data, data + std::min(size, kMaxInput));
  bytes.push_back(0xF1);
  bytes.push_back(0xF2);
  std::span<const std::uint8_t> left(bytes);
  while (!left.empty()) {
    const std::size_t written = line.terminal.WriteSome(left);
    if (written == 0) std::abort();
    left = left.subspan(written);
  }
  // The line carries them on asynchronously: start once all have arrived.
  while (line.port->QueuedInputBytes() < static_cast<int>(bytes.size())) {
    std::this_thread::yield();
  }
  line.handedOn = 0;
  for (int passes = 0; line.port->QueuedInputBytes() > 0; ++passes) {
    if (passes > static_cast<int>(bytes.size())) std::abort();  // a pass that takes nothing
    line.pass->ReceiveOneFrame();
  }
  if (line.handedOn > bytes.size()) std::abort();
  return 0;
}
