/*
 * Opens a pseudo-terminal pair and moves bytes through its master side without blocking. The
 * constructor unlocks the slave, learns its path, holds it open and makes it raw. A transfer that
 * cannot proceed returns 0 and leaves the waiting to the caller, while unexpected errors throw.
 */
#include "mcu_sim/PseudoTerminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace kmr4150::mcusim {
namespace {

// Must directly follow the failed call, before anything else can change errno.
[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
  // O_NONBLOCK lets reads and writes return at once, and O_NOCTTY keeps the line from becoming the
  // process's controlling terminal.
  masterFd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (masterFd_ < 0) ThrowErrno("posix_openpt");
  if (grantpt(masterFd_) != 0 || unlockpt(masterFd_) != 0) {
    // Saved because close may overwrite errno. The master is closed by hand here and below, since
    // the destructor does not run when the constructor throws.
    const int err = errno;
    close(masterFd_);
    throw std::system_error(err, std::generic_category(), "grantpt/unlockpt");
  }
  char name[128] = {};
  if (ptsname_r(masterFd_, name, sizeof name) != 0) {
    const int err = errno;
    close(masterFd_);
    throw std::system_error(err, std::generic_category(), "ptsname_r");
  }
  devicePath_ = name;
  slaveFd_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveFd_ < 0) {
    const int err = errno;
    close(masterFd_);
    throw std::system_error(err, std::generic_category(), "open pseudo-terminal slave");
  }
  // A fresh pseudo-terminal echoes and edits lines; a serial line does neither.
  termios settings{};
  if (tcgetattr(slaveFd_, &settings) == 0) {
    cfmakeraw(&settings);
    tcsetattr(slaveFd_, TCSANOW, &settings);
  }
}

PseudoTerminal::~PseudoTerminal() { HangUp(); }

// Resetting both descriptors makes a second call harmless, as when the destructor follows a
// hang-up; closing an old number again could hit an unrelated file.
void PseudoTerminal::HangUp() {
  if (slaveFd_ >= 0) close(slaveFd_);
  if (masterFd_ >= 0) close(masterFd_);
  slaveFd_ = -1;
  masterFd_ = -1;
}

std::size_t PseudoTerminal::ReadAvailable(std::span<std::uint8_t> buffer) {
  for (;;) {
    const ssize_t got = read(masterFd_, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    // EIO: no client has the line open; EBADF: hung up
    if (errno == EAGAIN || errno == EIO || errno == EBADF) return 0;
    ThrowErrno("read pseudo-terminal");
  }
}

std::size_t PseudoTerminal::WriteSome(std::span<const std::uint8_t> bytes) {
  for (;;) {
    const ssize_t put = write(masterFd_, bytes.data(), bytes.size());
    if (put >= 0) return static_cast<std::size_t>(put);
    if (errno == EINTR) continue;
    // The queue is full; SimulatedMcu::WriteFully then waits for room.
    if (errno == EAGAIN) return 0;
    ThrowErrno("write pseudo-terminal");
  }
}

}  // namespace kmr4150::mcusim
