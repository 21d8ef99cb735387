// kmr4150-board as a user runs it, against a board's control socket of the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ControlCommands.h"
#include "ControlSocket.h"
#include "KMR4150.h"
#include "KMR4150SimControl.h"

namespace {

namespace sim = kmr4150::sim;
using kmr4150::board::ControlSocket;
using namespace std::chrono_literals;

std::mutex alarmsMutex;
std::vector<int32_t> alarms;
void OnSystemAlarm(int32_t flags) {
  std::lock_guard lock(alarmsMutex);
  alarms.push_back(flags);
}

struct CommandRun {
  int exitStatus;
  std::string output;  // standard output and error
};

class BoardControlCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Reset();
    ASSERT_EQ(RegisterSystemAlarmCallBackFunction(OnSystemAlarm), 1);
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
    rmdir(directory_.c_str());
    sim::Reset();
  }

  // Runs the command through the shell, with `environment` put before it.
  static CommandRun Command(const std::string& environment, const std::string& arguments) {
    const std::string command = "env -u KMR4150_SIM_SOCKET " + environment +
                                " " KMR4150_BOARD_PATH " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "cannot run"};
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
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
  ASSERT_TRUE(sim::WaitForNotifications(2s));
  {
    std::lock_guard lock(alarmsMutex);
    EXPECT_EQ(alarms, (std::vector<int32_t>{5, 8}));
  }

  const CommandRun refused = Command("KMR4150_SIM_SOCKET=" + path_, "alarm loud");
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.output, "kmr4150-board: error: not a 32-bit number: loud\n");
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

}  // namespace
