// The installed program as the timer's service runs it: a process of its own, on a simulated
// board of its own, writing the textfile.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "ExpositionParser.h"
#include "ScratchFolder.h"

extern char** environ;

namespace kmr4150::status::test {
namespace {

int RunProgram(std::vector<std::string> args) {
  args.insert(args.begin(), KMR4150_STATUS_PATH);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(StatusProgramTest, WritesTheTextfileOfAFreshBoard) {
  const files::ScratchFolder folder;
  const std::string path = folder / "kmr4150.prom";
  ASSERT_EQ(RunProgram({"--prometheus", "--output", path}), 0);
  const auto parsed = ParseExposition(files::ScratchFolder::Get(path));
  ASSERT_TRUE(std::holds_alternative<Exposition>(parsed)) << std::get<std::string>(parsed);
  const Exposition& metrics = std::get<Exposition>(parsed);
  EXPECT_EQ(metrics.Value("kmr4150_up"), 1);
  EXPECT_EQ(metrics.Value("kmr4150_read_failures"), 0);
  EXPECT_TRUE(metrics.families.contains("kmr4150_backup_battery_volts"));
}

}  // namespace
}  // namespace kmr4150::status::test
