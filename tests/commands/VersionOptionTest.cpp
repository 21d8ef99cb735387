// --version on every command: its name and the project version on standard output, exit 0,
// whatever else the command would need (a board, an image, a socket) left out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

struct Command {
  const char* name;
  const char* path;
};

// gtest shows the parameter, in failures and in the test names ctest lists, as its command.
void PrintTo(const Command& command, std::ostream* out) { *out << command.name; }

struct CommandRun {
  int exitStatus = -1;
  std::string standardOutput;
};

// Standard error goes to /dev/null, so what is compared is standard output alone. The
// simulated board's socket variable is cleared so kmr4150-board could not reach one anyway.
CommandRun RunCommand(const std::string& commandLine) {
  const std::string shell = "env -u KMR4150_SIM_SOCKET " + commandLine + " 2>/dev/null";
  CommandRun run;
  FILE* pipe = popen(shell.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.standardOutput += buffer;
  const int status = pclose(pipe);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class VersionOptionTest : public ::testing::TestWithParam<Command> {};

TEST_P(VersionOptionTest, PrintsNameAndProjectVersionOnStandardOutputAndExitsZero) {
  const Command& command = GetParam();
  const CommandRun run = RunCommand(std::string(command.path) + " --version");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, std::string(command.name) + " " KMR_EXPECTED_VERSION "\n");
}

TEST_P(VersionOptionTest, HelpNamesTheOption) {
  const Command& command = GetParam();
  const CommandRun run = RunCommand(std::string(command.path) + " --help");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.standardOutput.find("--version"), std::string::npos) << run.standardOutput;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, VersionOptionTest,
                         ::testing::Values(Command{"kmr4150-settings", KMR4150_SETTINGS_PATH},
                                           Command{"kmr4150-mcu-update", KMR4150_MCU_UPDATE_PATH},
                                           Command{"kmr4150-mcu-sim", KMR4150_MCU_SIM_PATH},
                                           Command{"kmr4150-board", KMR4150_BOARD_PATH},
                                           Command{"kmr4150-status", KMR4150_STATUS_PATH}),
                         [](const ::testing::TestParamInfo<Command>& parameter) {
                           std::string name = parameter.param.name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
