// Lets a user (and a test) drive the simulated board of a running program from outside:
// a Unix-domain socket that takes one command per line and answers each with one line.
// The board listens only when the environment variable KMR4150_SIM_SOCKET names the socket.
//
// Clients are served at once, each on a thread of its own, so that one that stays idle or
// stops in the middle of a line keeps no one else waiting.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/UniqueFd.h"

namespace kmr4150::board {

struct ControlSocketLimits {
  // A client that neither sends nor takes its answer for this long is let go, so that a
  // forgotten connection does not keep its place.
  std::chrono::milliseconds idle{60'000};
  // Clients served at once; one more is answered "error: busy" and let go.
  std::size_t clients = 16;
  // How long taking over a socket file waits for another program doing the same.
  std::chrono::milliseconds takeOver{2'000};
};

class ControlSocket {
 public:
  using Limits = ControlSocketLimits;
  static constexpr const char* kPathVariable = "KMR4150_SIM_SOCKET";
  static constexpr const char* kThreadName = "kmr4150-control";
  // Longest line taken, newline excluded; a longer one is answered with an error and skipped.
  static constexpr std::size_t kMaxLineLength = 256;

  // Answers one line, without its newline.
  using LineHandler = std::function<std::string(std::string_view line)>;

  // Listens on path, readable and writable by the owner only; a stale socket left there by
  // an ended program is replaced. Null when it does not listen: error says why, or is empty
  // when another program serves the socket already. Programs that start at once take turns
  // through the lock file "<path>.lock", so that none takes for stale a socket that another
  // has just bound and is about to listen on.
  static std::unique_ptr<ControlSocket> Listen(const std::string& path, LineHandler handler,
                                               std::string& error, Limits limits = {});
  // Listens where KMR4150_SIM_SOCKET says, running the board's control commands; null when
  // the variable is unset or empty, when another program serves the socket (said nowhere: a
  // second program on the board is normal), or when listening fails (said on the standard
  // error stream).
  static std::unique_ptr<ControlSocket> FromEnvironment();

  // Stops listening, ends every connection and removes the socket file.
  ~ControlSocket();
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;

 private:
  struct Client {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  // A client beyond the limit: answered "busy", read until it closes or the deadline.
  struct TurnedAway {
    int fd;
    std::chrono::steady_clock::time_point deadline;
  };

  ControlSocket(std::string path, files::UniqueFd listenFd, files::UniqueFd stopReadFd,
                files::UniqueFd stopWriteFd, LineHandler handler, Limits limits);
  void Run();
  void Accept();
  void TurnAway(int clientFd);
  // Reads what the clients turned away sent (fds as Run polled them: the listening socket, the
  // stop pipe, then those turned away), closing those that ended or had their time.
  void DrainTurnedAway(const std::vector<pollfd>& fds);
  // Serves one connection until the peer closes it, stays idle too long or the socket stops.
  void Serve(int clientFd);
  // Waits until fd has events (POLLIN, POLLOUT); false when the socket is stopping or timeout
  // passed first.
  bool Wait(int fd, short events, std::chrono::milliseconds timeout) const;
  // Sends all of data, waiting for a slow client no longer than the idle limit.
  bool Send(int fd, std::string_view data) const;
  // Joins the clients whose connection has ended.
  void ForgetFinishedClients();

  std::string path_;
  files::UniqueFd listenFd_;
  files::UniqueFd stopReadFd_;
  files::UniqueFd stopWriteFd_;
  LineHandler handler_;
  Limits limits_;
  std::list<Client> clients_;           // only the listening thread touches the list
  std::vector<TurnedAway> turnedAway_;  // the same, oldest first
  std::thread thread_;                  // last: starts once everything above exists
};

}  // namespace kmr4150::board
