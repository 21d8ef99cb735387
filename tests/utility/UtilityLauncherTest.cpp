/*
 * Checks that the launcher either turns into the utility program or says why it cannot and returns
 * 127. A shell script stands in for the program, recording its path, arguments and an environment
 * mark in a file. Failed launches return, so those tests call LaunchOrSay directly and collect its
 * text; a successful one replaces its process, so it runs in a forked child whose exit status and
 * record are compared.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "UtilityLauncher.h"

namespace kmr4150::launcher {
namespace {

// A folder of the test's own, with a stand-in for KMR4150_Utility that writes down how it was
// started and ends with the status it is told.
class UtilityLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/kmr-launcher-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    program_ = folder_ / "KMR4150_Utility";
    record_ = folder_ / "started";
    // The record holds one item a line. For a script, $0 is the path that was executed, not the
    // caller's argv[0]. The temporary stream closes with this statement; Linux refuses to execute
    // a file still open for writing.
    std::ofstream(program_)
        << "#!/bin/sh\n"
           "{ printf '%s\\n' \"$0\" \"$#\" \"$@\"; printf '%s\\n' \"$KMR_MARK\"; } > '"
        << record_.string() << "'\nexit \"$KMR_STATUS\"\n";
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs the launcher in a child process, as the program does, and returns its wait status.
  int LaunchInChild(const char* library, const std::vector<std::string>& arguments,
                    const std::string& status) {
    const pid_t child = fork();
    if (child == 0) {
      // Set after the fork, so the test's own environment stays unchanged and the next case starts
      // from it.
      setenv("KMR_STATUS", status.c_str(), 1);
      setenv("KMR_MARK", "inherited", 1);
      std::vector<char*> argv{const_cast<char*>("kmr4150-utility-launcher")};
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      // The closing null pointer is not counted in argc: two arguments make four entries and an
      // argc of 3.
      argv.push_back(nullptr);
      const int returned =
          LaunchOrSay(library, program_.string(), static_cast<int>(argv.size() - 1), argv.data(),
                      [](const std::string&) {});
      // Reached only if the launch failed. _exit skips the exit handlers and buffered output
      // copied from the test process.
      _exit(returned == 127 ? 200 : 201);  // apart from the stand-in's statuses
    }
    int waited = 0;
    EXPECT_EQ(waitpid(child, &waited, 0), child);
    return waited;
  }

  std::vector<std::string> Recorded() const {
    std::ifstream in(record_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::filesystem::path folder_;
  std::filesystem::path program_;
  std::filesystem::path record_;
};

TEST_F(UtilityLauncherTest, MissingLibraryIsNamedWithTheLoadersReasonAndTheProgramIsNotStarted) {
  const char* const absent = "libKMR4150_absent_from_every_folder.so";
  std::vector<std::string> said;
  char name[] = "kmr4150-utility-launcher";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(LaunchOrSay(absent, program_.string(), 1, argv,
                        [&](const std::string& text) { said.push_back(text); }),
            127);
  ASSERT_EQ(said.size(), 1u);
  const std::string& text = said.front();
  EXPECT_NE(text.find(absent), std::string::npos) << text;
  EXPECT_NE(text.find("cannot open shared object file: No such file or directory"),
            std::string::npos)
      << "no loader's reason in: " << text;
  EXPECT_NE(text.find("LD_LIBRARY_PATH=/opt/kmr4150/lib"), std::string::npos) << text;
  EXPECT_NE(text.find("kmr4150-utility-simulated"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(record_)) << "the program was started";
}

// The board's library, found through LD_LIBRARY_PATH as the test's environment gives it.
TEST_F(UtilityLauncherTest, PresentLibraryHandsTheProcessToTheProgramWithArgumentsAndStatus) {
  // Checked first because without the library each case would merely end with the child's failure
  // status.
  ASSERT_EQ(WhyNotLoadable(kBoardLibrary), std::nullopt)
      << "the test's environment does not lead the loader to the simulated board";
  struct Case {
    std::vector<std::string> arguments;
    const char* status;
  };
  const Case cases[] = {
      {{}, "0"},
      {{"-platform", "offscreen"}, "3"},
      {{"two words", "", "--x=y"}, "42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    std::filesystem::remove(record_);
    const int waited = LaunchInChild(kBoardLibrary, c.arguments, c.status);
    ASSERT_TRUE(WIFEXITED(waited));
    EXPECT_EQ(WEXITSTATUS(waited), std::atoi(c.status));
    // The third case expects six lines: the path, 3, "two words", an empty line, "--x=y" and the
    // mark. The empty line shows that an empty argument survives.
    std::vector<std::string> expected{program_.string(), std::to_string(c.arguments.size())};
    expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
    expected.push_back("inherited");
    EXPECT_EQ(Recorded(), expected);
  }
}

TEST_F(UtilityLauncherTest, ProgramThatCannotStartIsSaidWithTheSystemsReason) {
  // The library loads here, so the launcher gets as far as starting the program. The result is 127
  // as for a missing library; the text tells them apart.
  std::filesystem::remove(program_);
  std::vector<std::string> said;
  char name[] = "kmr4150-utility-launcher";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(LaunchOrSay(kBoardLibrary, program_.string(), 1, argv,
                        [&](const std::string& text) { said.push_back(text); }),
            127);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said.front().find(program_.string() + ": No such file or directory"), std::string::npos)
      << said.front();
}

}  // namespace
}  // namespace kmr4150::launcher
