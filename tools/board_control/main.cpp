// Drives the simulated board of a running program from outside, through the socket the
// board listens on when KMR4150_SIM_SOCKET names it:
//   kmr4150-board [--socket PATH] COMMAND [ARGUMENT...]
//   kmr4150-board --help | --version
// Prints the board's answer; exits with 0 when the board answered "ok".
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "ProjectVersion.h"

namespace {

constexpr const char* kPathVariable = "KMR4150_SIM_SOCKET";

constexpr const char* kUsage =
    "usage: kmr4150-board [--socket PATH] COMMAND [ARGUMENT...]\n"
    "       kmr4150-board --help | --version\n"
    "Sends one command to the simulated board of a running program. The board listens\n"
    "when the program was started with KMR4150_SIM_SOCKET=PATH; without --socket the\n"
    "same variable names the socket here.\n"
    "\n"
    "commands:\n"
    "  alarm FLAGS             system alarm: 1 over voltage, 2 lower voltage,\n"
    "                          4 over temperature, 8 lower temperature (added up)\n"
    "  battery CODE            battery alarm: 1 low battery, 2 over temperature, 3 both\n"
    "  key                     the sleep key\n"
    "  set GETTER VALUE...     what a device getter reports from now on,\n"
    "                          e.g. set GetBackupBatteryVoltage 3650\n";

int Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "kmr4150-board: %s%s\n", what, detail.c_str());
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  int first = 1;
  std::string path;
  if (argc > 2 && std::string_view(argv[1]) == "--socket") {
    path = argv[2];
    first = 3;
  } else if (const char* fromEnvironment = std::getenv(kPathVariable)) {
    path = fromEnvironment;
  }
  if (first < argc && std::string_view(argv[first]) == "--version") {
    std::fputs(kmr4150::VersionLine("kmr4150-board").c_str(), stdout);
    return 0;
  }
  if (first >= argc || std::string_view(argv[first]) == "--help") {
    std::fputs(kUsage, first >= argc ? stderr : stdout);
    return first >= argc ? 2 : 0;
  }
  if (path.empty()) return Fail("no socket: give --socket PATH or set ", kPathVariable);

  std::string line;
  for (int i = first; i < argc; ++i) {
    if (i > first) line += ' ';
    line += argv[i];
  }
  if (line.find('\n') != std::string::npos) return Fail("a command is one line", "");
  line += '\n';

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return Fail("socket path too long: ", path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return Fail("cannot reach the board at ", path + ": " + std::strerror(errno));

  if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
    return Fail("cannot send: ", std::strerror(errno));
  std::string reply;
  char buffer[256];
  while (reply.find('\n') == std::string::npos) {
    const ssize_t received = recv(fd, buffer, sizeof buffer, 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(received));
  }
  close(fd);
  const std::size_t end = reply.find('\n');
  if (end == std::string::npos) return Fail("no answer from the board", "");
  reply.resize(end);
  if (reply != "ok") return Fail("", reply);
  std::puts(reply.c_str());
  return 0;
}
