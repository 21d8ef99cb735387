// Lets a user (and a test) drive the simulated board of a running program from outside:
// a Unix-domain socket that takes one command per line and answers each with one line.
// The board listens only when the environment variable KMR4150_SIM_SOCKET names the socket.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace kmr4150::board {

class ControlSocket {
 public:
  static constexpr const char* kPathVariable = "KMR4150_SIM_SOCKET";
  static constexpr const char* kThreadName = "kmr4150-control";
  // Longest line taken, newline excluded; a longer one is answered with an error and skipped.
  static constexpr std::size_t kMaxLineLength = 256;

  // Answers one line, without its newline.
  using LineHandler = std::function<std::string(std::string_view line)>;

  // Listens on path, readable and writable by the owner only; a stale socket left there by
  // an ended program is replaced. Null, with the reason in error, when that fails.
  static std::unique_ptr<ControlSocket> Listen(const std::string& path, LineHandler handler,
                                               std::string& error);
  // Listens where KMR4150_SIM_SOCKET says, running the board's control commands; null when
  // the variable is unset or empty, or listening fails (said on the standard error stream).
  static std::unique_ptr<ControlSocket> FromEnvironment();

  // Stops listening, ends the connection being served and removes the socket file.
  ~ControlSocket();
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;

 private:
  ControlSocket(std::string path, int listenFd, int stopReadFd, int stopWriteFd,
                LineHandler handler);
  void Run();
  // Serves one connection until the peer closes it or the socket stops.
  void Serve(int clientFd);
  // Waits until fd is readable; false when the socket is stopping.
  bool WaitReadable(int fd) const;

  std::string path_;
  int listenFd_;
  int stopReadFd_;
  int stopWriteFd_;
  LineHandler handler_;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace kmr4150::board
