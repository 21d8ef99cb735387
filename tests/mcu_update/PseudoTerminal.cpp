#include "PseudoTerminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace kmr4150::mcu::test {

PseudoTerminal::PseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return;
  }
  char name[128] = {};
  if (ptsname_r(master_, name, sizeof name) != 0) {
    ADD_FAILURE() << "no pseudo-terminal name";
    return;
  }
  slavePath_ = name;
}

PseudoTerminal::~PseudoTerminal() {
  if (master_ >= 0) {
    close(master_);
  }
}

void PseudoTerminal::Write(const std::vector<std::uint8_t>& bytes) const {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t result = write(master_, bytes.data() + written, bytes.size() - written);
    ASSERT_GT(result, 0) << "writing to the pseudo-terminal failed";
    written += static_cast<std::size_t>(result);
  }
}

std::vector<std::uint8_t> PseudoTerminal::Read(std::size_t count,
                                               std::chrono::milliseconds timeout) const {
  std::vector<std::uint8_t> bytes;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (bytes.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      break;
    }
    pollfd entry{master_, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(left.count())) <= 0 || (entry.revents & POLLIN) == 0) {
      continue;
    }
    std::uint8_t buffer[4096];
    const ssize_t result = read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
    if (result > 0) {
      bytes.insert(bytes.end(), buffer, buffer + result);
    }
  }
  return bytes;
}

}  // namespace kmr4150::mcu::test
