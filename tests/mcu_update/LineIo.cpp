#include "LineIo.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <array>
#include <span>

namespace kmr4150::mcu::test {

void SendToLibrary(mcusim::PseudoTerminal& terminal, const Bytes& bytes) {
  std::span<const std::uint8_t> left(bytes);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!left.empty()) {
    left = left.subspan(terminal.WriteSome(left));
    if (left.empty()) {
      break;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the line takes no more bytes";
    pollfd entry{terminal.MasterFd(), POLLOUT, 0};
    poll(&entry, 1, 10);
  }
}

Bytes ReceiveFromLibrary(mcusim::PseudoTerminal& terminal, std::size_t count,
                         std::chrono::milliseconds timeout) {
  Bytes bytes;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::array<std::uint8_t, 4096> chunk{};
  while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
    pollfd entry{terminal.MasterFd(), POLLIN, 0};
    poll(&entry, 1, 10);
    const std::size_t got = terminal.ReadAvailable(
        std::span<std::uint8_t>(chunk.data(), std::min(chunk.size(), count - bytes.size())));
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
  }
  return bytes;
}

}  // namespace kmr4150::mcu::test
