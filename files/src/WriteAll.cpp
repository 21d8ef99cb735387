#include "WriteAll.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kmr4150::files {

std::optional<std::string> WriteAll(int fd, std::string_view content,
                                    std::chrono::milliseconds timeout) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written > 0) {
      content.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return std::strerror(errno);
    pollfd ready{fd, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(timeout.count()));
    if (polled == 0) {
      return "the reader took nothing for " + std::to_string(timeout.count() / 1000) + " s";
    }
    if (polled < 0 && errno != EINTR) return std::strerror(errno);
  }
  return std::nullopt;
}

}  // namespace kmr4150::files
