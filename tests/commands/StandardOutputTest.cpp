// What a command prints reaches its standard output or the command fails saying why, never
// ended by SIGPIPE; a path that names standard output (or another descriptor the shell opened)
// is written through it, so a redirection that appends keeps what was there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ControlCommands.h"
#include "ControlSocket.h"
#include "ScratchFolder.h"

namespace {

using kmr4150::board::ControlSocket;
using kmr4150::files::ScratchFolder;

struct ShellRun {
  int exitStatus = -1;
  std::string err;
};

class StandardOutputTest : public ::testing::Test {
 protected:
  StandardOutputTest() {
    int ends[2] = {-1, -1};
    if (::pipe(ends) == 0) {
      ::close(ends[0]);
      unreadPipe_ = ends[1];
    }
  }
  ~StandardOutputTest() override {
    if (unreadPipe_ >= 0) ::close(unreadPipe_);
  }

  // Runs a shell line in the scratch folder, each program on a simulated board of its own
  // with a board lock of the test's; standard error is kept. A line still running after 30 s
  // is stopped (SIGTERM) and fails with timeout's status.
  ShellRun Shell(const std::string& line) const {
    const std::string errPath = folder_ / "stderr";
    const std::string shell =
        "cd '" + folder_ / "" +
        "' && env -u KMR4150_SIM_STATE -u KMR4150_SIM_SOCKET KMR4150_BOARD_LOCK='" +
        folder_ / "board.lock" + "' timeout 30 sh -c '" + line + "' 2>'" + errPath + "'";
    const int status = std::system(shell.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ScratchFolder::Get(errPath)};
  }

  ScratchFolder folder_;
  // The writing end of a pipe whose reader has gone, which every line run inherits.
  int unreadPipe_ = -1;
};

const std::string kSettings = KMR4150_SETTINGS_PATH;
const std::string kStatus = KMR4150_STATUS_PATH;
const std::string kMcuUpdate = KMR4150_MCU_UPDATE_PATH;
const std::string kBoard = KMR4150_BOARD_PATH;
const std::string kMcuSim = KMR4150_MCU_SIM_PATH;

TEST_F(StandardOutputTest, OutputThatDoesNotReachStandardOutputFailsTheCommand) {
  ASSERT_GE(unreadPipe_, 0);
  ScratchFolder::Put(folder_ / "p.json", R"({"settings": {"gps": "disable"}})");
  ScratchFolder::Put(folder_ / "s.scenario", "0 set GetBackupBatteryVoltage 3650\n");
  // kmr4150-board's commands reach a board that answers "ok" to them.
  std::string error;
  const std::unique_ptr<ControlSocket> board =
      ControlSocket::Listen(folder_ / "board.sock", kmr4150::board::RunControlLine, error);
  ASSERT_TRUE(board) << error;
  // The updater has a status of its own for lost output and names the one the run came to.
  const std::string updaterLost =
      "kmr4150-mcu-update: the results are lost (the run ended with status 0, updated)\n";
  // The simulator serves no terminal whose path nobody got.
  const std::string simUnannounced =
      "kmr4150-mcu-sim: the terminal's path did not reach anyone: stopped without serving it\n";
  const struct {
    std::string program;
    std::string args;
    int failedStatus = 2;
    std::string after = "";  // what follows the reason on standard error
  } commands[] = {
      {kSettings, "dump"},
      {kSettings, "apply p.json --json"},
      {kSettings, "apply p.json"},
      {kSettings, "apply p.json --check --json"},
      {kSettings, "diff p.json"},
      {kSettings, "--help"},
      {kSettings, "--version"},
      {kStatus, ""},
      {kStatus, "--text"},
      {kStatus, "--prometheus"},
      {kStatus, "--help"},
      {kStatus, "--version"},
      {kMcuUpdate, "--help", 11, updaterLost},
      {kMcuUpdate, "--version", 11, updaterLost},
      {kBoard, "--socket board.sock set GetBackupBatteryVoltage 3650", 1},
      {kBoard, "--socket board.sock play s.scenario", 1},
      {kBoard, "--help", 1},
      {kBoard, "--version", 1},
      {kMcuSim, "flash.bin", 2, simUnannounced},
      {kMcuSim, "--help", 2},
      {kMcuSim, "--version", 2},
  };
  const struct {
    std::string redirection;
    std::string reason;
  } outputs[] = {
      {" > /dev/full", "No space left on device"},
      // Closed: nothing can reach it either.
      {" >&-", "Bad file descriptor"},
      // A reader that went away is a failed write like the others, not an end by SIGPIPE.
      {" >&" + std::to_string(unreadPipe_), "Broken pipe"},
  };
  for (const auto& c : commands) {
    const std::string name = std::filesystem::path(c.program).filename().string();
    for (const auto& output : outputs) {
      const ShellRun run = Shell(c.program + " " + c.args + output.redirection);
      EXPECT_EQ(run.exitStatus, c.failedStatus)
          << name << " " << c.args << output.redirection << "\n"
          << run.err;
      EXPECT_TRUE(run.err.ends_with(name + ": cannot write standard output: " + output.reason +
                                    "\n" + c.after))
          << name << " " << c.args << output.redirection << "\n"
          << run.err;
    }
  }
  // Nor did it save a flash that it never served.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "flash.bin"));
}

TEST_F(StandardOutputTest, ACommandThatPrintsNothingNeedsNoStandardOutput) {
  for (const std::string& line : {kSettings + " dump -o p.json", kStatus + " -o s.json"}) {
    for (const char* output : {" > /dev/full", " >&-"}) {
      const ShellRun run = Shell(line + output);
      EXPECT_EQ(run.exitStatus, 0) << line << output << "\n" << run.err;
      EXPECT_EQ(run.err, "") << line << output;
    }
  }
}

TEST_F(StandardOutputTest, APathNamingAnOpenDescriptorIsWrittenThroughAppendingAsItWasOpened) {
  const std::string log = folder_ / "history.log";
  std::filesystem::create_symlink("history.log", folder_ / "link.log");
  const std::string lines[] = {
      kStatus + " --text -o /dev/stdout >> history.log",
      kStatus + " --text -o /dev/fd/1 >> history.log",
      kStatus + " --text -o /proc/self/fd/1 >> history.log",
      kStatus + " --text -o link.log >> history.log",
      kStatus + " --text -o /dev/fd/3 3>> history.log",
      kSettings + " dump -o /dev/stdout >> history.log",
      kSettings + " dump -o link.log >> history.log",
      kSettings + " dump -o /dev/fd/3 3>> history.log",
  };
  for (const std::string& line : lines) {
    ScratchFolder::Put(log, "earlier\n");
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    const ShellRun run = Shell(line);
    EXPECT_EQ(run.exitStatus, 0) << line << "\n" << run.err;
    const std::string content = ScratchFolder::Get(log);
    EXPECT_TRUE(content.starts_with("earlier\n")) << line << "\n" << content;
    EXPECT_GT(content.size(), 100u) << line << "\n" << content;
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << line << " replaced the file";
  }
}

}  // namespace
