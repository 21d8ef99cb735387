#include "SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "WakeSignal.h"

namespace kmr4150::mcu {

namespace {

bool Configure(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) {
    return false;
  }
  cfmakeraw(&settings);
  settings.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE | CRTSCTS);
  settings.c_cflag |= CS8 | CREAD | CLOCAL;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // Reads are timed by poll(); the driver returns whatever is there.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, B115200) != 0 || cfsetospeed(&settings, B115200) != 0) {
    return false;
  }
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    return false;
  }
  // Pseudo-terminals and some adapters have no modem lines; there is nothing to lower then.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIC, &lines);
  return true;
}

}  // namespace

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& devicePath) {
  const int fd = open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  // TIOCEXCL refuses later opens by unprivileged processes; the lock also refuses them to
  // privileged ones, which TIOCEXCL lets through.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    close(fd);
    return nullptr;
  }
  // The port now owns the descriptor: a failed configuration also drops the exclusive mode,
  // which would otherwise outlive us on a terminal that another process keeps open.
  std::unique_ptr<SerialPort> port(new SerialPort(fd));
  if (!Configure(fd)) {
    return nullptr;
  }
  return port;
}

SerialPort::~SerialPort() {
  ioctl(fd_, TIOCNXCL);
  close(fd_);
}

long SerialPort::Write(std::span<const std::uint8_t> bytes) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t result = write(fd_, bytes.data() + written, bytes.size() - written);
    if (result > 0) {
      written += static_cast<std::size_t>(result);
      continue;
    }
    if (result < 0 && errno != EAGAIN && errno != EINTR) {
      return -1;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      break;
    }
    pollfd entry{fd_, POLLOUT, 0};
    poll(&entry, 1, static_cast<int>(left.count()));
  }
  return static_cast<long>(written);
}

SerialPort::ReadResult SerialPort::ReadByte(std::uint8_t& byte, const WakeSignal& interrupt) {
  pollfd entries[2] = {{fd_, POLLIN, 0}, {interrupt.Fd(), POLLIN, 0}};
  const int ready = poll(entries, 2, kReadTimeoutMs);
  if (ready < 0) {
    return errno == EINTR ? ReadResult::kTimedOut : ReadResult::kFailed;
  }
  if (entries[1].revents != 0) {
    return ReadResult::kInterrupted;
  }
  if (ready == 0) {
    return ReadResult::kTimedOut;
  }
  const ssize_t result = read(fd_, &byte, 1);
  if (result == 1) {
    return ReadResult::kByte;
  }
  if (result == 0 || errno == EAGAIN || errno == EINTR) {
    return ReadResult::kTimedOut;
  }
  return ReadResult::kFailed;
}

bool SerialPort::WaitForInput(const WakeSignal& interrupt) {
  pollfd entries[2] = {{fd_, POLLIN, 0}, {interrupt.Fd(), POLLIN, 0}};
  while (poll(entries, 2, -1) < 0 && errno == EINTR) {
  }
  return entries[1].revents == 0;
}

int SerialPort::QueuedInputBytes() const {
  int queued = 0;
  return ioctl(fd_, FIONREAD, &queued) == 0 ? queued : -1;
}

void SerialPort::DiscardQueues() { tcflush(fd_, TCIOFLUSH); }

}  // namespace kmr4150::mcu
