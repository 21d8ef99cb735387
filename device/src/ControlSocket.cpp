#include "ControlSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ControlCommands.h"
#include "ControlLines.h"
#include "files/FileLock.h"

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

enum class Occupant { kNothing, kServer, kStaleSocket, kOther };

// What a file that is no socket is, for the message that says it is in the way.
std::string KindOfFile(mode_t mode) {
  if (S_ISREG(mode)) return "a file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "something that is no socket";
}

// What is at the socket's path: a program serving it, a socket file that nobody listens on any
// more (left by a program that ended abruptly), or something else, which inTheWay then names.
Occupant WhatIsAt(const sockaddr_un& address, std::string& inTheWay) {
  struct stat status {};
  if (lstat(address.sun_path, &status) != 0) return Occupant::kNothing;
  if (!S_ISSOCK(status.st_mode)) {
    inTheWay = KindOfFile(status.st_mode) + " is in the way, not a socket";
    return Occupant::kOther;
  }
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) {
    inTheWay = std::string("cannot try the socket there: ") + std::strerror(errno);
    return Occupant::kOther;
  }
  Occupant occupant = Occupant::kServer;
  if (connect(probe, AsSockaddr(address), sizeof address) != 0) {
    // EAGAIN: a server whose queue of connections is full.
    if (errno == ECONNREFUSED) occupant = Occupant::kStaleSocket;
    if (errno != ECONNREFUSED && errno != EAGAIN) {
      inTheWay = std::string("a socket is there that cannot be reached: ") + std::strerror(errno);
      occupant = Occupant::kOther;
    }
  }
  close(probe);
  return occupant;
}

bool PeerIsOwner(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

constexpr std::string_view kBusy = "error: busy, too many clients\n";
// Below the program's own threads (0), which always come first.
constexpr int kClientNice = 10;
// How long a client turned away may go on sending before its connection is closed.
constexpr std::chrono::milliseconds kTurnAwayDrain{1'000};

}  // namespace

std::unique_ptr<ControlSocket> ControlSocket::Listen(const std::string& path, LineHandler handler,
                                                     std::string& error, Limits limits) {
  error.clear();
  sockaddr_un address{};
  if (!ToAddress(path, address)) {
    error = "path empty or too long";
    return nullptr;
  }
  const files::FileLock turn = files::FileLock::Acquire(path + ".lock", limits.takeOver);
  if (!turn.Held()) {
    error = turn.Reason();
    return nullptr;
  }
  switch (WhatIsAt(address, error)) {
    case Occupant::kServer:
      return nullptr;
    case Occupant::kStaleSocket:
      unlink(path.c_str());
      break;
    case Occupant::kNothing:
      break;
    case Occupant::kOther:
      return nullptr;
  }
  files::UniqueFd listenFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listenFd.Valid()) {
    error = std::strerror(errno);
    return nullptr;
  }
  const int bound = bind(listenFd.Get(), AsSockaddr(address), sizeof address);
  // Nobody can connect before listen(), so the mode is in place before anyone can use it.
  if (bound != 0 || chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || listen(listenFd.Get(), 4) != 0) {
    error = std::strerror(errno);
    if (bound == 0) unlink(path.c_str());
    return nullptr;
  }
  int stopFds[2];
  if (pipe2(stopFds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    unlink(path.c_str());
    return nullptr;
  }
  return std::unique_ptr<ControlSocket>(
      new ControlSocket(path, std::move(listenFd), files::UniqueFd(stopFds[0]),
                        files::UniqueFd(stopFds[1]), std::move(handler), limits));
}

std::unique_ptr<ControlSocket> ControlSocket::FromEnvironment() {
  const char* path = std::getenv(kPathVariable);
  if (path == nullptr || *path == '\0') return nullptr;
  std::string error;
  auto socket = Listen(path, RunControlLine, error);
  if (!socket && !error.empty()) {
    std::fprintf(stderr, "kmr4150 board: cannot listen on %s: %s\n", path, error.c_str());
  }
  return socket;
}

ControlSocket::ControlSocket(std::string path, files::UniqueFd listenFd, files::UniqueFd stopReadFd,
                             files::UniqueFd stopWriteFd, LineHandler handler, Limits limits)
    : path_(std::move(path)),
      listenFd_(std::move(listenFd)),
      stopReadFd_(std::move(stopReadFd)),
      stopWriteFd_(std::move(stopWriteFd)),
      handler_(std::move(handler)),
      limits_(limits),
      thread_([this] { Run(); }) {
  pthread_setname_np(thread_.native_handle(), kThreadName);
}

ControlSocket::~ControlSocket() {
  const char stop = 's';
  while (write(stopWriteFd_.Get(), &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  unlink(path_.c_str());
}

bool ControlSocket::Wait(int fd, short events, std::chrono::milliseconds timeout) const {
  pollfd fds[] = {{fd, events, 0}, {stopReadFd_.Get(), POLLIN, 0}};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const int ready =
        poll(fds, 2, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || fds[1].revents != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

bool ControlSocket::Send(int fd, std::string_view data) const {
  while (!data.empty()) {
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno == EAGAIN) {
      if (!Wait(fd, POLLOUT, limits_.idle)) return false;
    } else if (sent == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

void ControlSocket::Run() {
  while (true) {
    std::vector<pollfd> fds{{listenFd_.Get(), POLLIN, 0}, {stopReadFd_.Get(), POLLIN, 0}};
    for (const TurnedAway& client : turnedAway_) fds.push_back({client.fd, POLLIN, 0});
    int wait = -1;
    if (!turnedAway_.empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          turnedAway_.front().deadline - std::chrono::steady_clock::now());
      wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count() + 1, 0));
    }
    const int ready = poll(fds.data(), fds.size(), wait);
    if (ready < 0 && errno != EINTR) break;
    if (fds[1].revents != 0) break;
    DrainTurnedAway(fds);
    if (fds[0].revents != 0) Accept();
  }
  for (const TurnedAway& client : turnedAway_) close(client.fd);
  for (Client& client : clients_) client.thread.join();
}

void ControlSocket::Accept() {
  const int client = accept4(listenFd_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (client < 0) return;
  ForgetFinishedClients();
  // The file's mode keeps others out already; this also covers a socket path in a
  // directory whose owner is someone else.
  if (!PeerIsOwner(client)) {
    close(client);
  } else if (clients_.size() >= limits_.clients) {
    TurnAway(client);
  } else {
    Client& served = clients_.emplace_back();
    served.thread = std::thread([this, client, &served] {
      // Clients that send at full speed must not take the processor from the program that
      // the board lives in: its window answers first.
      (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kClientNice);
      Serve(client);
      // Released from the client count before the connection closes, so that the client may
      // connect again at once.
      served.done = true;
      close(client);
    });
    pthread_setname_np(served.thread.native_handle(), kThreadName);
  }
}

// Closed at once, the connection would make the client's command fail to send ("broken pipe")
// before it reads the answer; so the answer goes first, then the end of what the board sends,
// and what the client sends is read and dropped until it closes or the drain time is over.
void ControlSocket::TurnAway(int clientFd) {
  (void)send(clientFd, kBusy.data(), kBusy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  shutdown(clientFd, SHUT_WR);
  // Those turned away are as many as those served at most: the oldest has had its answer.
  if (turnedAway_.size() >= limits_.clients) {
    close(turnedAway_.front().fd);
    turnedAway_.erase(turnedAway_.begin());
  }
  turnedAway_.push_back({clientFd, std::chrono::steady_clock::now() + kTurnAwayDrain});
}

void ControlSocket::DrainTurnedAway(const std::vector<pollfd>& fds) {
  const auto now = std::chrono::steady_clock::now();
  std::vector<TurnedAway> kept;
  for (std::size_t i = 0; i < turnedAway_.size(); ++i) {
    const TurnedAway& client = turnedAway_[i];
    bool ended = client.deadline <= now;
    if (!ended && fds[i + 2].revents != 0) {
      char buffer[512];
      const ssize_t received = recv(client.fd, buffer, sizeof buffer, 0);
      ended = received == 0 || (received < 0 && errno != EAGAIN && errno != EINTR);
    }
    if (ended) {
      close(client.fd);
    } else {
      kept.push_back(client);
    }
  }
  turnedAway_ = std::move(kept);
}

void ControlSocket::ForgetFinishedClients() {
  clients_.remove_if([](Client& client) {
    if (!client.done) return false;
    client.thread.join();
    return true;
  });
}

void ControlSocket::Serve(int clientFd) {
  ControlLines lines(kMaxLineLength);
  char buffer[512];
  while (Wait(clientFd, POLLIN, limits_.idle)) {
    const ssize_t received = recv(clientFd, buffer, sizeof buffer, 0);
    if (received < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (received <= 0) return;
    lines.Add(std::string_view(buffer, static_cast<std::size_t>(received)));
    while (const auto line = lines.Next()) {
      if (!Send(clientFd, (line->tooLong ? "error: line too long" : handler_(line->text)) + "\n")) {
        return;
      }
    }
  }
}

}  // namespace kmr4150::board
