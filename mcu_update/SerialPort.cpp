#include "SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>

#include "WakeSignal.h"

namespace kmr4150::mcu {

namespace {

constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

termios LineSettings(const termios& current) {
  termios settings = current;
  cfmakeraw(&settings);
  settings.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE | CRTSCTS);
  settings.c_cflag |= CS8 | CREAD | CLOCAL;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // Reads are timed by poll(); the driver returns whatever is there.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B115200);
  cfsetospeed(&settings, B115200);
  return settings;
}

// tcsetattr() succeeds when any one of the changes took, so the result is read back.
bool TookEffect(const termios& wanted, const termios& actual) {
  constexpr tcflag_t kControl = CSIZE | PARENB | CSTOPB | CRTSCTS | CREAD | CLOCAL;
  return cfgetispeed(&actual) == B115200 && cfgetospeed(&actual) == B115200 &&
         (actual.c_cflag & kControl) == (wanted.c_cflag & kControl) &&
         (actual.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP)) == 0 &&
         (actual.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (actual.c_oflag & OPOST) == 0 &&
         actual.c_cc[VMIN] == 0 && actual.c_cc[VTIME] == 0;
}

bool Configure(int fd, const termios& saved) {
  const termios wanted = LineSettings(saved);
  termios actual{};
  if (tcsetattr(fd, TCSANOW, &wanted) != 0 || tcgetattr(fd, &actual) != 0) {
    return false;
  }
  if (!TookEffect(wanted, actual)) {
    errno = EINVAL;
    return false;
  }
  // Pseudo-terminals and some adapters have no modem lines; there is nothing to lower then.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIC, &lines);
  return true;
}

void Report(int* error, int value) {
  if (error != nullptr) {
    *error = value;
  }
}

}  // namespace

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& devicePath, int* error) {
  files::UniqueFd owned(open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  const int fd = owned.Get();
  if (fd < 0) {
    Report(error, errno);
    return nullptr;
  }
  // TIOCEXCL refuses later opens by unprivileged processes; the lock also refuses them to
  // privileged ones, which TIOCEXCL lets through.
  termios saved{};
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || tcgetattr(fd, &saved) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    Report(error, errno == EWOULDBLOCK ? EBUSY : errno);
    return nullptr;
  }
  std::unique_ptr<SerialPort> port(new (std::nothrow) SerialPort(std::move(owned), saved));
  if (!port) {
    ioctl(fd, TIOCNXCL);
    Report(error, ENOMEM);
    return nullptr;
  }
  // The port now owns the descriptor: a failed configuration also drops the exclusive mode
  // and restores the settings, which would otherwise outlive us on a terminal that another
  // process keeps open.
  if (!Configure(fd, saved)) {
    Report(error, errno);
    return nullptr;
  }
  return port;
}

SerialPort::~SerialPort() {
  tcsetattr(fd_.Get(), TCSANOW, &saved_);
  ioctl(fd_.Get(), TIOCNXCL);
}

long SerialPort::Write(std::span<const std::uint8_t> bytes) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t result = write(fd_.Get(), bytes.data() + written, bytes.size() - written);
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
    pollfd entry{fd_.Get(), POLLOUT, 0};
    poll(&entry, 1, static_cast<int>(left.count()));
  }
  return static_cast<long>(written);
}

SerialPort::ReadResult SerialPort::ReadByte(std::uint8_t& byte, const WakeSignal& interrupt) {
  pollfd entries[2] = {{fd_.Get(), POLLIN, 0}, {interrupt.Fd(), POLLIN, 0}};
  const int ready = poll(entries, 2, kReadTimeoutMs);
  if (ready < 0) {
    if (errno == EINTR) {
      return ReadResult::kTimedOut;
    }
    hangUpError_ = errno;
    return ReadResult::kHungUp;
  }
  if (entries[1].revents != 0) {
    return ReadResult::kInterrupted;
  }
  if (ready == 0) {
    return ReadResult::kTimedOut;
  }
  // What arrived before a hang-up is still read; the hang-up shows once the queue is empty,
  // and the read then fails with the system's reason.
  const ssize_t result = read(fd_.Get(), &byte, 1);
  if (result == 1) {
    return ReadResult::kByte;
  }
  const bool nothingYet = result < 0 && (errno == EAGAIN || errno == EINTR);
  if (nothingYet && (entries[0].revents & kGone) == 0) {
    return ReadResult::kTimedOut;
  }
  // A terminal that polls readable and then reads nothing (0, or EIO) has been hung up.
  hangUpError_ = result < 0 && !nothingYet ? errno : HangUpReason();
  return ReadResult::kHungUp;
}

SerialPort::InputWait SerialPort::WaitForInput(const WakeSignal& interrupt) {
  pollfd entries[2] = {{fd_.Get(), POLLIN, 0}, {interrupt.Fd(), POLLIN, 0}};
  while (poll(entries, 2, -1) < 0) {
    if (errno != EINTR) {
      hangUpError_ = errno;
      return InputWait::kHungUp;
    }
  }
  if (entries[1].revents != 0) {
    return InputWait::kInterrupted;
  }
  // A hung-up terminal also polls readable; what it still holds is read before the end.
  if ((entries[0].revents & kGone) != 0 && QueuedInputBytes() <= 0) {
    hangUpError_ = HangUpReason();
    return InputWait::kHungUp;
  }
  return InputWait::kReady;
}

int SerialPort::HangUpReason() const {
  // A hung-up terminal reads end of file and refuses every write, even of nothing, with the
  // system's reason. A pseudo-terminal whose other end is closing already reads end of file
  // while its hang-up is under way and writes still pass: it gives EIO a moment later.
  const std::uint8_t nothing = 0;
  return write(fd_.Get(), &nothing, 0) < 0 ? errno : EIO;
}

int SerialPort::QueuedInputBytes() const {
  int queued = 0;
  return ioctl(fd_.Get(), FIONREAD, &queued) == 0 ? queued : -1;
}

void SerialPort::DiscardQueues() { tcflush(fd_.Get(), TCIOFLUSH); }

}  // namespace kmr4150::mcu
