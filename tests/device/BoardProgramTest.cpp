// A program on the simulated board with a state file and a control socket, as a user runs one:
// it ends cleanly however busy its socket is at the end (a command waiting for the state file's
// lock, or clients sending commands all along), and kmr4150-board hears the truth from it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ShellCommand.h"
#include "UnixSocketAddress.h"
#include "files/FileLock.h"

extern char** environ;

namespace {

using kmr4150::board::CommandRun;
using namespace std::chrono_literals;

constexpr const char* kSetLine = "set GetBackupBatteryVoltage 3650\n";

class BoardProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char directory[] = "/tmp/kmr4150-exit-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    directory_ = directory;
    socketPath_ = directory_ + "/board.sock";
    statePath_ = directory_ + "/state.json";
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // Starts the probe on a board of its own and waits until it has read from it.
  void Start() {
    int input[2];
    int output[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> environment{"KMR4150_SIM_SOCKET=" + socketPath_,
                                         "KMR4150_SIM_STATE=" + statePath_};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (!std::string_view(*variable).starts_with("KMR4150_SIM_"))
        environment.push_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(KMR4150_PROBE_PATH), nullptr};
    const int spawned =
        posix_spawn(&pid_, KMR4150_PROBE_PATH, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    toProbe_ = input[1];
    ASSERT_EQ(spawned, 0) << std::strerror(spawned);
    std::string said;
    char byte = 0;
    while (said.find('\n') == std::string::npos && read(output[0], &byte, 1) == 1) said += byte;
    close(output[0]);
    ASSERT_EQ(said, "ready\n");
  }

  // Tells the probe to end, without waiting for it.
  void End() {
    ASSERT_EQ(write(toProbe_, "end\n", 4), 4);
    close(toProbe_);
  }

  // How the probe ended: its exit status, or 128 and the signal that ended it.
  int Ended() const {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // A connection to the probe's board with the command sent; -1 once the board is gone.
  int SendSet() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = UnixSocketAddress(socketPath_);
    if (connect(fd, AsSockaddr(address), sizeof address) != 0 ||
        send(fd, kSetLine, std::strlen(kSetLine), MSG_NOSIGNAL) < 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  // kmr4150-board with these arguments on the probe's board, its standard error in its output.
  CommandRun Board(const std::string& arguments) const {
    return kmr4150::board::Shell(
        KMR4150_BOARD_PATH " --socket " + socketPath_ + " " + arguments + " 2>&1", 30);
  }

  std::string directory_;
  std::string socketPath_;
  std::string statePath_;
  pid_t pid_ = -1;
  int toProbe_ = -1;
};

TEST_F(BoardProgramTest, EndsWellWhileACommandWaitsForTheStateFilesLock) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Start();
    auto lock = kmr4150::files::FileLock::Acquire(statePath_ + ".lock", 2s);
    ASSERT_TRUE(lock.Held()) << lock.Reason();
    const int client = SendSet();
    ASSERT_GE(client, 0);
    std::this_thread::sleep_for(30ms);  // the board's control thread waits for the lock by now
    End();
    std::this_thread::sleep_for(50ms);  // and the probe is ending
    lock.Release();
    EXPECT_EQ(Ended(), 0);
    close(client);
  }
}

TEST_F(BoardProgramTest, EndsWellWhileClientsSendCommandsAllAlong) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Start();
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < 4; ++i) {
      clients.emplace_back([&] {
        while (!stop) {
          const int fd = SendSet();
          if (fd < 0) continue;
          char reply[64];
          (void)recv(fd, reply, sizeof reply, 0);
          close(fd);
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * round));
    End();
    EXPECT_EQ(Ended(), 0);
    stop = true;
    for (std::thread& client : clients) client.join();
  }
}

TEST_F(BoardProgramTest, SetIsOkOnlyWhenItsChangeStays) {
  Start();
  // Another program's call holds the lock a moment: the board waits for it and keeps the change.
  {
    auto lock = kmr4150::files::FileLock::Acquire(statePath_ + ".lock", 2s);
    ASSERT_TRUE(lock.Held()) << lock.Reason();
    std::thread release([&] {
      std::this_thread::sleep_for(1s);
      lock.Release();
    });
    const CommandRun kept = Board("set GetWWANStatus 1 0 2");
    release.join();
    EXPECT_EQ(kept.exitStatus, 0) << kept.output;
    EXPECT_EQ(kept.output, "ok\n");
    EXPECT_TRUE(std::filesystem::file_size(statePath_) > 0) << "the change is in the state file";
  }
  // A damaged state file keeps no change: said, never "ok".
  std::ofstream(statePath_) << "{ damaged";
  const CommandRun refused = Board("set GetWWANStatus 0 0 0");
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.output.rfind(
                "kmr4150-board: error: the state file " + statePath_ + " is refused: ", 0),
            0u)
      << refused.output;
  End();
  EXPECT_EQ(Ended(), 0);
}

// A lock held longer than the board waits for it: the board's own answer comes before the
// command gives up, so the user reads why nothing was done, not that the board is silent.
TEST_F(BoardProgramTest, TheBoardsAnswerOutwaitsItsWaitForTheStateFilesLock) {
  Start();
  auto lock = kmr4150::files::FileLock::Acquire(statePath_ + ".lock", 2s);
  ASSERT_TRUE(lock.Held()) << lock.Reason();
  const CommandRun run = Board("set GetWWANStatus 1 0 2");
  lock.Release();
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.output.find("kmr4150-board: error: the lock " + statePath_ + ".lock is held"),
            std::string::npos)
      << run.output;
  End();
  EXPECT_EQ(Ended(), 0);
}

}  // namespace
