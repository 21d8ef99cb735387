// Drives the simulated board of a running program from outside, through the socket the
// board listens on when KMR4150_SIM_SOCKET names it:
//   kmr4150-board [--socket PATH] [--timeout SECONDS] COMMAND [ARGUMENT...]
// Prints the board's answer; exits with 0 when the board answered "ok", 1 when it answered
// otherwise or not in time, or when what it printed did not reach standard output, 2 for bad
// arguments.
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "PlayCommand.h"
#include "ProjectVersion.h"
#include "files/StandardOutput.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kPathVariable = "KMR4150_SIM_SOCKET";
// The board answers in milliseconds, but waits up to 5 s for its state file's lock (another
// program's call) before it answers; the default outwaits that, so that a command the board
// carried out is never reported as unanswered.
constexpr milliseconds kDefaultTimeout{10'000};
constexpr double kLongestTimeoutSeconds = 3600;

constexpr const char* kUsage =
    "usage: kmr4150-board [--socket PATH] [--timeout SECONDS] COMMAND [ARGUMENT...]\n"
    "       kmr4150-board -h | --help | --version\n"
    "Sends one command to the simulated board of a running program. The board listens\n"
    "when the program was started with KMR4150_SIM_SOCKET=PATH; without --socket the\n"
    "same variable names the socket here. Gives up when the board has not answered\n"
    "within --timeout seconds (default 10; the board itself waits up to 5 s for the\n"
    "lock of its state file).\n"
    "\n"
    "commands:\n"
    "  alarm FLAGS             system alarm: 1 over voltage, 2 lower voltage,\n"
    "                          4 over temperature, 8 lower temperature (added up)\n"
    "  battery CODE            battery alarm: 1 low battery, 2 over temperature, 3 both\n"
    "  key                     the sleep key\n"
    "  set GETTER VALUE...     what a device getter reports from now on,\n"
    "                          e.g. set GetBackupBatteryVoltage 3650\n"
    "  fail GETTER [TIMES]     the getter's calls fail, the next TIMES or until cleared\n"
    "  clear [GETTER]          the getter's calls (without one: all calls) succeed again\n"
    "  play SCENARIO           sends the commands of a scenario file, each at its time\n"
    "                          (man kmr4150-board)\n"
    "On a board with a state file (KMR4150_SIM_STATE), set, fail and clear reach every\n"
    "program on that file.\n"
    "\n"
    "Exit status: 0 the board answered ok (to every step of play), 1 it answered an\n"
    "error, could not be reached or did not answer in time, the scenario could not be\n"
    "read, or standard output was lost, 2 bad arguments.\n";

int Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "kmr4150-board: %s%s\n", what, detail.c_str());
  return 1;
}

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "kmr4150-board: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

std::optional<milliseconds> ParseSeconds(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double seconds = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 ||
      seconds > kLongestTimeoutSeconds) {
    return std::nullopt;
  }
  return milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

// Sends one command line and prints the board's answer on out; returns the exit status.
int SendLine(const std::string& path, std::string line, milliseconds timeout, std::ostream& out);
// Connects to the board and lets go: 0 when a board took the connection, else 1, said.
int Reach(const std::string& path, milliseconds timeout);

std::string Seconds(milliseconds duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(duration.count()) / 1000);
  return text;
}

milliseconds Left(Clock::time_point deadline) {
  return std::max(milliseconds(0),
                  std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
}

// Bounds how long connect() and send() may block on the socket.
bool SetSendTimeout(int fd, milliseconds timeout) {
  // A zero timeval means no bound at all.
  const milliseconds bounded = std::max(timeout, milliseconds(1));
  const timeval value{static_cast<time_t>(bounded.count() / 1000),
                      static_cast<suseconds_t>(bounded.count() % 1000 * 1000)};
  return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) == 0;
}

int Run(int argc, char* argv[], std::ostream& out) {
  std::string path;
  bool pathGiven = false;
  milliseconds timeout = kDefaultTimeout;
  int first = 1;
  for (; first < argc &&
         (std::string_view(argv[first]).starts_with("--") || std::string_view(argv[first]) == "-h");
       ++first) {
    const std::string_view option = argv[first];
    if (option == "--help" || option == "-h") {
      out << kUsage;
      return 0;
    }
    if (option == "--version") {
      out << kmr4150::VersionLine("kmr4150-board");
      return 0;
    }
    if (option == "--socket") {
      if (first + 1 >= argc || *argv[first + 1] == '\0') return UsageError("--socket needs a path");
      path = argv[++first];
      pathGiven = true;
    } else if (option == "--timeout") {
      const std::optional<milliseconds> given =
          first + 1 < argc ? ParseSeconds(argv[++first]) : std::nullopt;
      if (!given) return UsageError("--timeout needs a number of seconds above 0, at most 3600");
      timeout = *given;
    } else {
      return UsageError("unknown option " + std::string(option));
    }
  }
  if (first >= argc) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!pathGiven) {
    if (const char* fromEnvironment = std::getenv(kPathVariable)) path = fromEnvironment;
  }
  if (path.empty()) return Fail("no socket: give --socket PATH or set ", kPathVariable);

  if (std::string_view(argv[first]) == "play") {
    if (argc - first != 2) return UsageError("play takes one scenario file");
    return kmr4150::board::PlayScenarioFile(
        argv[first + 1], [&] { return Reach(path, timeout); },
        [&](const std::string& line) { return SendLine(path, line, timeout, out); }, out);
  }
  std::string line;
  for (int i = first; i < argc; ++i) {
    if (i > first) line += ' ';
    line += argv[i];
  }
  return SendLine(path, line, timeout, out);
}

// A connection to the board at path, within timeout; -1 once the reason is said.
int Connect(const std::string& path, milliseconds timeout) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    Fail("socket path too long: ", path);
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || !SetSendTimeout(fd, timeout)) {
    Fail("cannot make a socket: ", std::strerror(errno));
    return -1;
  }
  // connect() waits while the board's queue of connections is full.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EAGAIN) {
      Fail("the board at ", path + " took no connection within " + Seconds(timeout));
    } else {
      Fail("cannot reach the board at ", path + ": " + std::strerror(errno));
    }
    close(fd);
    return -1;
  }
  return fd;
}

int Reach(const std::string& path, milliseconds timeout) {
  const int fd = Connect(path, timeout);
  if (fd < 0) return 1;
  close(fd);
  return 0;
}

int SendLine(const std::string& path, std::string line, milliseconds timeout, std::ostream& out) {
  if (line.find('\n') != std::string::npos) return Fail("a command is one line", "");
  line += '\n';

  const Clock::time_point deadline = Clock::now() + timeout;
  const int fd = Connect(path, timeout);
  if (fd < 0) return 1;
  if (!SetSendTimeout(fd, Left(deadline)) ||
      send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
    if (errno == EAGAIN) {
      return Fail("the board at ", path + " took no command within " + Seconds(timeout));
    }
    return Fail("cannot send: ", std::strerror(errno));
  }
  std::string reply;
  char buffer[256];
  // An answer is one short line; a peer that sends more is not the board.
  constexpr std::size_t kLongestAnswer = 4096;
  while (reply.find('\n') == std::string::npos && reply.size() < kLongestAnswer) {
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(Left(deadline).count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      // The board may still carry the command out: its answer was late, not "no".
      return Fail("the board at ", path + " did not answer within " + Seconds(timeout) +
                                       "; it may still carry the command out");
    }
    const ssize_t received = ready < 0 ? -1 : recv(fd, buffer, sizeof buffer, 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(received));
  }
  close(fd);
  const std::size_t end = reply.find('\n');
  if (end == std::string::npos) return Fail("no answer from the board", "");
  reply.resize(end);
  if (reply != "ok") return Fail("", reply);
  out << reply << "\n";
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  kmr4150::files::StandardOutput out;
  const int status = Run(argc, argv, out.Stream());
  return out.Finish(status, "kmr4150-board", 1, std::cerr);
}
