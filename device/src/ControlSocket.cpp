#include "ControlSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ControlCommands.h"

namespace kmr4150::board {
namespace {

bool ToAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

const sockaddr* AsSockaddr(const sockaddr_un& address) {
  return reinterpret_cast<const sockaddr*>(&address);
}

// A socket file that nobody listens on any more, left by a program that ended abruptly.
bool IsStaleSocket(const sockaddr_un& address) {
  struct stat status {};
  if (lstat(address.sun_path, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const bool refused =
      connect(probe, AsSockaddr(address), sizeof address) != 0 && errno == ECONNREFUSED;
  close(probe);
  return refused;
}

bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool PeerIsOwner(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

}  // namespace

std::unique_ptr<ControlSocket> ControlSocket::Listen(const std::string& path, LineHandler handler,
                                                     std::string& error) {
  sockaddr_un address{};
  if (!ToAddress(path, address)) {
    error = "path empty or too long";
    return nullptr;
  }
  const int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  int bound = bind(listenFd, AsSockaddr(address), sizeof address);
  if (bound != 0 && errno == EADDRINUSE && IsStaleSocket(address)) {
    unlink(path.c_str());
    bound = bind(listenFd, AsSockaddr(address), sizeof address);
  }
  // Nobody can connect before listen(), so the mode is in place before anyone can use it.
  if (bound != 0 || chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || listen(listenFd, 4) != 0) {
    error = std::strerror(errno);
    if (bound == 0) unlink(path.c_str());
    close(listenFd);
    return nullptr;
  }
  int stopFds[2];
  if (pipe2(stopFds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    unlink(path.c_str());
    close(listenFd);
    return nullptr;
  }
  return std::unique_ptr<ControlSocket>(
      new ControlSocket(path, listenFd, stopFds[0], stopFds[1], std::move(handler)));
}

std::unique_ptr<ControlSocket> ControlSocket::FromEnvironment() {
  const char* path = std::getenv(kPathVariable);
  if (path == nullptr || *path == '\0') return nullptr;
  std::string error;
  auto socket = Listen(path, RunControlLine, error);
  if (!socket)
    std::fprintf(stderr, "kmr4150 board: cannot listen on %s: %s\n", path, error.c_str());
  return socket;
}

ControlSocket::ControlSocket(std::string path, int listenFd, int stopReadFd, int stopWriteFd,
                             LineHandler handler)
    : path_(std::move(path)),
      listenFd_(listenFd),
      stopReadFd_(stopReadFd),
      stopWriteFd_(stopWriteFd),
      handler_(std::move(handler)),
      thread_([this] { Run(); }) {
  pthread_setname_np(thread_.native_handle(), kThreadName);
}

ControlSocket::~ControlSocket() {
  const char stop = 's';
  while (write(stopWriteFd_, &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  unlink(path_.c_str());
  close(listenFd_);
  close(stopReadFd_);
  close(stopWriteFd_);
}

bool ControlSocket::WaitReadable(int fd) const {
  pollfd fds[] = {{fd, POLLIN, 0}, {stopReadFd_, POLLIN, 0}};
  while (true) {
    const int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || fds[1].revents != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

void ControlSocket::Run() {
  while (WaitReadable(listenFd_)) {
    const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // The file's mode keeps others out already; this also covers a socket path in a
    // directory whose owner is someone else.
    if (PeerIsOwner(client)) Serve(client);
    close(client);
  }
}

void ControlSocket::Serve(int clientFd) {
  std::string line;
  bool skipping = false;  // inside a line that was too long, until its newline
  char buffer[512];
  while (WaitReadable(clientFd)) {
    const ssize_t received = recv(clientFd, buffer, sizeof buffer, 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) return;
    for (const char c : std::string_view(buffer, static_cast<std::size_t>(received))) {
      if (c == '\n') {
        if (!skipping) {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          if (!SendAll(clientFd, handler_(line) + "\n")) return;
        }
        line.clear();
        skipping = false;
      } else if (!skipping) {
        if (line.size() == kMaxLineLength) {
          if (!SendAll(clientFd, "error: line too long\n")) return;
          line.clear();
          skipping = true;
        } else {
          line.push_back(c);
        }
      }
    }
  }
}

}  // namespace kmr4150::board
