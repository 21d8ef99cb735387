// kmr4150-board as a user runs it, against a board's control socket of the test's own.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ControlCommands.h"
#include "ControlSocket.h"
#include "DeliveredNotifications.h"
#include "KMR4150.h"
#include "KMR4150SimControl.h"
#include "ShellCommand.h"
#include "UnixSocketAddress.h"

namespace {

namespace sim = kmr4150::sim;
using kmr4150::board::CommandRun;
using kmr4150::board::ControlSocket;
using namespace std::chrono_literals;

class BoardControlCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Reset();
    DeliveredNotifications::Listen();
    char directory[] = "/tmp/kmr4150-cli-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    directory_ = directory;
    path_ = directory_ + "/board.sock";
    std::string error;
    socket_ = ControlSocket::Listen(path_, kmr4150::board::RunControlLine, error);
    ASSERT_TRUE(socket_) << error;
  }
  void TearDown() override {
    socket_.reset();
    std::filesystem::remove_all(directory_);
    sim::Reset();
  }

  // kmr4150-board with `environment` put before it, its standard error in its output.
  static CommandRun Command(const std::string& environment, const std::string& arguments) {
    return kmr4150::board::Shell("env -u KMR4150_SIM_SOCKET " + environment +
                                 " " KMR4150_BOARD_PATH " " + arguments + " 2>&1");
  }

  std::string directory_;
  std::string path_;
  std::unique_ptr<ControlSocket> socket_;
};

TEST_F(BoardControlCliTest, SendsItsArgumentsAsOneLineAndExitsAsTheBoardAnswered) {
  const CommandRun viaOption = Command("", "--socket " + path_ + " alarm 5");
  EXPECT_EQ(viaOption.exitStatus, 0);
  EXPECT_EQ(viaOption.output, "ok\n");
  const CommandRun viaEnvironment = Command("KMR4150_SIM_SOCKET=" + path_, "alarm 8");
  EXPECT_EQ(viaEnvironment.exitStatus, 0);
  EXPECT_EQ(DeliveredNotifications::Delivered(), (std::vector<std::string>{"alarm 5", "alarm 8"}));

  const CommandRun refused = Command("KMR4150_SIM_SOCKET=" + path_, "alarm loud");
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.output, "kmr4150-board: error: not a 32-bit number: loud\n");
}

TEST_F(BoardControlCliTest, HelpIsPrintedNeverSent) {
  for (const char* option : {"-h", "--help", "--socket /nowhere.sock -h"}) {
    const CommandRun help = Command("KMR4150_SIM_SOCKET=" + path_, option);
    EXPECT_EQ(help.exitStatus, 0) << option;
    EXPECT_EQ(help.output.rfind("usage: kmr4150-board", 0), 0u) << option << ": " << help.output;
  }
}

// Each of the 16 clients the board serves at once stays connected; every other one reads
// "error: busy", however soon after each other they come.
TEST_F(BoardControlCliTest, TheSeventeenthClientReadsBusy) {
  std::vector<int> served;
  for (int i = 0; i < 16; ++i) {
    served.push_back(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = UnixSocketAddress(path_);
    ASSERT_EQ(connect(served.back(), AsSockaddr(address), sizeof address), 0);
  }
  std::this_thread::sleep_for(100ms);  // all 16 served by now
  for (int round = 0; round < 10; ++round) {
    const CommandRun run = Command("KMR4150_SIM_SOCKET=" + path_, "key");
    EXPECT_EQ(run.exitStatus, 1) << "round " << round;
    EXPECT_EQ(run.output, "kmr4150-board: error: busy, too many clients\n") << "round " << round;
  }
  for (const int fd : served) close(fd);
}

TEST_F(BoardControlCliTest, SaysWhatIsMissing) {
  const CommandRun usage = Command("", "");
  EXPECT_EQ(usage.exitStatus, 2);
  EXPECT_NE(usage.output.find("usage: kmr4150-board"), std::string::npos);

  const CommandRun noSocket = Command("", "key");
  EXPECT_EQ(noSocket.exitStatus, 1);
  EXPECT_NE(noSocket.output.find("KMR4150_SIM_SOCKET"), std::string::npos);

  const CommandRun nobodyThere = Command("", "--socket " + directory_ + "/none.sock key");
  EXPECT_EQ(nobodyThere.exitStatus, 1);
  EXPECT_NE(nobodyThere.output.find("cannot reach the board"), std::string::npos);
}

TEST_F(BoardControlCliTest, BadArgumentsAreUsageErrors) {
  struct Case {
    const char* arguments;
    const char* says;
  };
  const Case cases[] = {
      {"--socket", "--socket needs a path"},
      {"--socket ''", "--socket needs a path"},
      {"key --socket", nullptr},  // after the command, a word of the command: sent as it is
      {"--timeout", "--timeout needs a number of seconds"},
      {"--timeout 0 key", "--timeout needs a number of seconds"},
      {"--timeout -1 key", "--timeout needs a number of seconds"},
      {"--timeout 2s key", "--timeout needs a number of seconds"},
      {"--timeout nan key", "--timeout needs a number of seconds"},
      {"--timeout 1e9 key", "--timeout needs a number of seconds"},
      {"--loud key", "unknown option --loud"},
  };
  for (const Case& c : cases) {
    const CommandRun run = Command("KMR4150_SIM_SOCKET=" + path_, c.arguments);
    if (c.says == nullptr) {
      EXPECT_EQ(run.exitStatus, 1) << c.arguments;
      EXPECT_EQ(run.output, "kmr4150-board: error: key takes nothing\n");
      continue;
    }
    EXPECT_EQ(run.exitStatus, 2) << c.arguments << ": " << run.output;
    EXPECT_EQ(run.output.rfind(std::string("kmr4150-board: ") + c.says, 0), 0u)
        << c.arguments << ": " << run.output;
    EXPECT_NE(run.output.find("usage: kmr4150-board"), std::string::npos) << c.arguments;
  }
}

TEST_F(BoardControlCliTest, GivesUpOnABoardThatDoesNotAnswerInTime) {
  // A board stuck in another program: its socket is there but no one takes what comes in.
  const std::string stuckPath = directory_ + "/stuck.sock";
  const int stuck = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const sockaddr_un address = UnixSocketAddress(stuckPath);
  ASSERT_EQ(bind(stuck, AsSockaddr(address), sizeof address), 0);
  ASSERT_EQ(listen(stuck, 0), 0);
  struct Case {
    const char* name;
    int queued;  // connections already waiting; with one, the queue is full
    const char* says;
  };
  const Case cases[] = {
      {"the connection taken, no answer", 0,
       "did not answer within 0.3 s; it may still carry the command out"},
      {"its queue of connections full", 1, "took no connection within 0.3 s"},
  };
  for (const Case& c : cases) {
    std::vector<int> waiting;
    for (int i = 0; i < c.queued; ++i) {
      waiting.push_back(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      ASSERT_EQ(connect(waiting.back(), AsSockaddr(address), sizeof address), 0);
    }
    const auto start = std::chrono::steady_clock::now();
    const CommandRun run = Command("", "--timeout 0.3 --socket " + stuckPath + " key");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << c.name;
    EXPECT_EQ(run.exitStatus, 1) << c.name;
    EXPECT_EQ(run.output, "kmr4150-board: the board at " + stuckPath + " " + c.says + "\n")
        << c.name;
    for (const int fd : waiting) close(fd);
    // What the stuck board has not taken yet goes, for the next case.
    while (true) {
      const int pending = accept(stuck, nullptr, nullptr);
      if (pending < 0) break;
      close(pending);
    }
  }
  close(stuck);
}

}  // namespace
