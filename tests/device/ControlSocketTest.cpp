// The socket through which a user drives the simulated board of a running program, and the
// command lines it takes.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BoardFixture.h"
#include "ControlCommands.h"
#include "ControlSocket.h"
#include "DeliveredNotifications.h"
#include "UnixSocketAddress.h"

namespace {

namespace sim = kmr4150::sim;
using kmr4150::board::ControlSocket;
using kmr4150::board::RunControlLine;
using namespace std::chrono_literals;

class ControlSocketTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    DeliveredNotifications::Listen();
    char directory[] = "/tmp/kmr4150-control-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    directory_ = directory;
    path_ = directory_ + "/board.sock";
  }

  void TearDown() override {
    socket_.reset();
    std::filesystem::remove_all(directory_);  // with the lock file beside the socket
    BoardTest::TearDown();
  }

  void Listen(ControlSocket::Limits limits = {}) {
    std::string error;
    socket_ = ControlSocket::Listen(path_, RunControlLine, error, limits);
    ASSERT_TRUE(socket_) << error;
  }

  // A connection of the test's own; a reply it waits for longer than 2 s does not come.
  int Connect() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval limit{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const sockaddr_un address = UnixSocketAddress(path_);
    if (connect(fd, AsSockaddr(address), sizeof address) != 0) {
      ADD_FAILURE() << "cannot connect: " << std::strerror(errno);
    }
    return fd;
  }

  // Sends the bytes as they are on fd, and reads replies until `lines` have come.
  static std::vector<std::string> Exchange(int fd, const std::string& bytes, std::size_t lines) {
    if (!bytes.empty()) {
      EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                static_cast<ssize_t>(bytes.size()));
    }
    std::string received;
    char buffer[256];
    while (static_cast<std::size_t>(std::count(received.begin(), received.end(), '\n')) < lines) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    std::vector<std::string> replies;
    for (std::size_t start = 0, end; (end = received.find('\n', start)) != std::string::npos;
         start = end + 1)
      replies.push_back(received.substr(start, end - start));
    return replies;
  }

  // The same on a connection of its own.
  std::vector<std::string> Exchange(const std::string& bytes, std::size_t lines) const {
    const int fd = Connect();
    auto replies = Exchange(fd, bytes, lines);
    close(fd);
    return replies;
  }

  // Whether the board ends the connection within 2 s.
  static bool ClosedByTheBoard(int fd) {
    char byte = 0;
    return recv(fd, &byte, 1, 0) == 0;
  }

  static std::vector<std::string> Delivered() { return DeliveredNotifications::Delivered(); }

  std::string directory_;
  std::string path_;
  std::unique_ptr<ControlSocket> socket_;
};

TEST_F(ControlSocketTest, EachLineHasItsEffectOrIsRefusedWithItsReason) {
  struct Case {
    const char* line;
    const char* reply;
    const char* delivered;  // the notification it raises, if any
  };
  const Case cases[] = {
      {"alarm 5", "ok", "alarm 5"},
      {"battery 2", "ok", "battery 2"},
      {"battery -1", "ok", "battery -1"},
      {"key", "ok", "key"},
      {"  key\t", "ok", "key"},
      {"set GetBackupBatteryVoltage 3650", "ok", nullptr},
      {"set GetWWANStatus 1 0 2", "ok", nullptr},
      {"", "error: empty line", nullptr},
      {"reboot", "error: unknown command: reboot", nullptr},
      {"KEY", "error: unknown command: KEY", nullptr},
      {"key now", "error: key takes nothing", nullptr},
      {"alarm", "error: alarm takes one number", nullptr},
      {"alarm 1 2", "error: alarm takes one number", nullptr},
      {"alarm x", "error: not a 32-bit number: x", nullptr},
      {"alarm 5x", "error: not a 32-bit number: 5x", nullptr},
      {"battery 2147483648", "error: not a 32-bit number: 2147483648", nullptr},
      {"set", "error: set takes a getter and its values", nullptr},
      {"set GetBackupBatteryVoltage", "error: set takes a getter and its values", nullptr},
      {"set GetNothing 1", "error: unknown getter: GetNothing", nullptr},
      {"set GetIMEI 1", "error: GetIMEI reports a text; set takes a getter of numbers", nullptr},
      {"set GetWWANStatus 1", "error: GetWWANStatus reports 3 value(s), not 1", nullptr},
      {"set GetWWANStatus 1 0 2 3", "error: GetWWANStatus reports 3 value(s), not 4", nullptr},
      {"set GetBackupBatteryVoltage 3.6", "error: not a 32-bit number: 3.6", nullptr},
  };
  for (const Case& c : cases) {
    DeliveredNotifications::Clear();
    EXPECT_EQ(RunControlLine(c.line), c.reply) << '"' << c.line << '"';
    const auto got = Delivered();
    if (c.delivered != nullptr) {
      EXPECT_EQ(got, std::vector<std::string>{c.delivered}) << c.line;
    } else {
      EXPECT_TRUE(got.empty()) << c.line;
    }
  }
  int32_t millivolts = 0;
  ASSERT_EQ(GetBackupBatteryVoltage(&millivolts), 1);
  EXPECT_EQ(millivolts, 3650);
  int32_t wwan1 = 0, wakeup = 1, wwan2 = 0;
  ASSERT_EQ(GetWWANStatus(&wwan1, &wakeup, &wwan2), 1);
  EXPECT_EQ((std::vector<int32_t>{wwan1, wakeup, wwan2}), (std::vector<int32_t>{1, 0, 2}));
}

TEST_F(ControlSocketTest, AnswersLineByLineWhateverTheWritesAndSkipsOverlongLines) {
  Listen();
  const std::string overlong(ControlSocket::kMaxLineLength + 1, 'k');
  const auto replies = Exchange(
      "alarm 1\r\nbattery 3\nbogus\n" + overlong + "\nkey\n" + overlong + overlong + "\n", 6);
  EXPECT_EQ(replies,
            (std::vector<std::string>{"ok", "ok", "error: unknown command: bogus",
                                      "error: line too long", "ok", "error: line too long"}));
  EXPECT_EQ(Delivered(), (std::vector<std::string>{"alarm 1", "battery 3", "key"}));

  // A second client after the first has gone.
  EXPECT_EQ(Exchange("alarm 8\n", 1), std::vector<std::string>{"ok"});
  const std::string exactlyLongest =
      "alarm 4" + std::string(ControlSocket::kMaxLineLength - 7, ' ');
  EXPECT_EQ(Exchange(exactlyLongest + "\n", 1), std::vector<std::string>{"ok"});
}

TEST_F(ControlSocketTest, SocketIsForItsOwnerOnlyReplacesAStaleOneAndGoesWhenStopped) {
  // A socket file left behind by a program that ended without removing it.
  {
    std::string error;
    auto earlier = ControlSocket::Listen(path_, RunControlLine, error);
    ASSERT_TRUE(earlier) << error;
    // What an abrupt end leaves: the file, with nobody listening.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    earlier.reset();
    const sockaddr_un address = UnixSocketAddress(path_);
    ASSERT_EQ(bind(fd, AsSockaddr(address), sizeof address), 0);
    close(fd);
  }
  Listen();
  struct stat status {};
  ASSERT_EQ(stat(path_.c_str(), &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(Exchange("key\n", 1), std::vector<std::string>{"ok"});

  socket_.reset();
  EXPECT_NE(stat(path_.c_str(), &status), 0) << "the socket file is removed";
}

TEST_F(ControlSocketTest, ASecondProgramOnTheBoardLeavesTheSocketToTheFirstSayingNothing) {
  Listen();
  std::string error = "unchanged";
  EXPECT_FALSE(ControlSocket::Listen(path_, RunControlLine, error));
  EXPECT_EQ(error, "") << "served already: nothing wrong";

  ASSERT_EQ(setenv(ControlSocket::kPathVariable, path_.c_str(), 1), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ControlSocket::FromEnvironment());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  unsetenv(ControlSocket::kPathVariable);
  EXPECT_EQ(Exchange("key\n", 1), std::vector<std::string>{"ok"}) << "the first still serves";
}

TEST_F(ControlSocketTest, WhatIsInTheWayAtTheSocketsPathIsNamedAndLeftAlone) {
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
    const char* error;
  };
  const Case cases[] = {
      {"a file", [](const std::string& path) { std::ofstream(path) << "not a socket"; },
       "a file is in the way, not a socket"},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
       "a folder is in the way, not a socket"},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "a FIFO is in the way, not a socket"},
      {"a link", [](const std::string& path) { std::filesystem::create_symlink("/tmp", path); },
       "a symbolic link is in the way, not a socket"},
  };
  for (const Case& c : cases) {
    c.make(path_);
    std::string error;
    EXPECT_FALSE(ControlSocket::Listen(path_, RunControlLine, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    struct stat status {};
    EXPECT_EQ(lstat(path_.c_str(), &status), 0) << c.what << " is left where it was";
    std::filesystem::remove(path_);
  }
}

TEST_F(ControlSocketTest, ClientsThatStallKeepNoOneWaiting) {
  Listen();
  struct Case {
    const char* name;
    std::string sent;  // what the stalling client sends before it stops
    std::string rest;  // what it sends when it goes on
    const char* reply;
  };
  const Case cases[] = {
      {"an idle connection", "", "key\n", "ok"},
      {"half a line", "alarm ", "1\n", "ok"},
      {"a line too long, without its end", std::string(ControlSocket::kMaxLineLength + 10, 'x'),
       "\n", "error: line too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int stalled = Connect();
    ASSERT_EQ(send(stalled, c.sent.data(), c.sent.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.sent.size()));
    std::this_thread::sleep_for(20ms);  // the board is reading the stalled client by now
    EXPECT_EQ(Exchange("key\n", 1), std::vector<std::string>{"ok"});
    EXPECT_EQ(Exchange("battery 1\nkey\n", 2), (std::vector<std::string>{"ok", "ok"}));
    // The stalled client was kept, and is answered once it goes on.
    EXPECT_EQ(Exchange(stalled, c.rest, 1), std::vector<std::string>{c.reply});
    close(stalled);
  }
}

TEST_F(ControlSocketTest, AClientIdleTooLongIsLetGoAndOneTooManyIsToldTheBoardIsBusy) {
  Listen({.idle = 300ms, .clients = 1});
  const int idle = Connect();
  // One client at a time here: the second is turned away while the first is served.
  const int second = Connect();
  EXPECT_EQ(Exchange(second, "", 1), std::vector<std::string>{"error: busy, too many clients"});
  close(second);
  EXPECT_TRUE(ClosedByTheBoard(idle));
  close(idle);

  const int stopped = Connect();
  ASSERT_EQ(send(stopped, "alarm", 5, MSG_NOSIGNAL), 5);
  EXPECT_TRUE(ClosedByTheBoard(stopped)) << "half a line counts as idle too";
  close(stopped);
  EXPECT_EQ(Exchange("key\n", 1), std::vector<std::string>{"ok"});
}

// The board answers a client it turns away at once; one that sends its command only then must
// still be able to send it and read the answer, never a broken pipe.
TEST_F(ControlSocketTest, EveryClientBeyondTheLimitReadsBusyWhenItSendsLate) {
  Listen({.clients = 2});
  const int first = Connect();
  const int second = Connect();
  for (int round = 0; round < 20; ++round) {
    const int late = Connect();
    std::this_thread::sleep_for(10ms);  // the board has answered and turned it away by now
    EXPECT_EQ(Exchange(late, "key\n", 1), std::vector<std::string>{"error: busy, too many clients"})
        << "round " << round;
    EXPECT_TRUE(ClosedByTheBoard(late));
    close(late);
  }
  EXPECT_EQ(Exchange(first, "key\n", 1), std::vector<std::string>{"ok"}) << "still served";
  close(first);
  close(second);
  EXPECT_EQ(Delivered(), std::vector<std::string>{"key"});
}

TEST_F(ControlSocketTest, StopsWhileAClientStaysConnected) {
  Listen();
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = UnixSocketAddress(path_);
  ASSERT_EQ(connect(fd, AsSockaddr(address), sizeof address), 0);
  ASSERT_EQ(send(fd, "alarm 2", 7, MSG_NOSIGNAL), 7);  // no newline: the board waits for more
  std::this_thread::sleep_for(20ms);
  socket_.reset();  // returns although the client never finishes its line
  close(fd);
  EXPECT_TRUE(Delivered().empty());
}

TEST(ControlSocketPathTest, UnusablePathsAreRefusedWithAReason) {
  for (const std::string& path :
       {std::string(), std::string(200, 'x'), std::string("/nonexistent-dir/board.sock")}) {
    std::string error;
    EXPECT_FALSE(ControlSocket::Listen(path, RunControlLine, error)) << path;
    EXPECT_FALSE(error.empty()) << path;
  }
}

}  // namespace
