// The files a command writes (-o, the simulated board's state file) are never reached through
// another user's link in a sticky, world-writable folder: root's file that such a link names
// stays as it was, and the command fails naming the link, whatever the machine's
// fs.protected_symlinks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "OrdinaryUser.h"
#include "ScratchFolder.h"
#include "SharedFolder.h"

namespace {

using kmr4150::files::kOrdinaryUid;
using kmr4150::files::ScratchFolder;
using kmr4150::files::SharedFolder;

TEST(SharedFolderLinkTest, RootRefusesAnotherUsersLinkForTheOutputOfEveryCommandThatWritesOne) {
  if (!kmr4150::files::RunningAsRoot()) {
    GTEST_SKIP() << "a link that belongs to another user needs root";
  }
  struct Case {
    const char* name;
    std::string command;  // writes to the output given after it
    std::string program;  // as it names itself in its message
  };
  const Case cases[] = {
      {"kmr4150-status -o", KMR4150_STATUS_PATH " -o", "kmr4150-status"},
      {"kmr4150-settings dump -o", KMR4150_SETTINGS_PATH " dump -o", "kmr4150-settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    const std::string victim = folder / "roots-file";
    ScratchFolder::Put(victim, "root's own");
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const SharedFolder shared(folder);
    ASSERT_TRUE(shared.Plant("output", victim, kOrdinaryUid));

    const std::string err = folder / "stderr";
    const std::string line = "env -u KMR4150_SIM_STATE -u KMR4150_SIM_SOCKET KMR4150_BOARD_LOCK=" +
                             folder / "board.lock" + " timeout 30 " + c.command + " " +
                             shared / "output" + " 2>" + err;
    const int status = std::system(line.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    EXPECT_EQ(ScratchFolder::Get(err), c.program + ": cannot write " + shared / "output" + ": " +
                                           shared.Refusal("output") + "\n");
    EXPECT_EQ(ScratchFolder::Get(victim), "root's own");
    EXPECT_TRUE(std::filesystem::is_symlink(shared / "output"));
  }
}

TEST(SharedFolderLinkTest, RootRefusesAnotherUsersLinkForTheBoardsStateFile) {
  if (!kmr4150::files::RunningAsRoot()) {
    GTEST_SKIP() << "a link that belongs to another user needs root";
  }
  const ScratchFolder folder;
  const std::string victim = folder / "roots-file";
  ScratchFolder::Put(victim, R"({"settings": {}, "flash": {}})");
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  const SharedFolder shared(folder);
  ASSERT_TRUE(shared.Plant("board.json", victim, kOrdinaryUid));
  ScratchFolder::Put(folder / "profile.json",
                     R"({"format": "kmr4150-settings 1", "settings": {"gps": "disable"}})");

  const std::string err = folder / "stderr";
  const std::string line = "env -u KMR4150_SIM_SOCKET KMR4150_SIM_STATE=" + shared / "board.json" +
                           " KMR4150_BOARD_LOCK=" + folder / "board.lock" +
                           " timeout 30 " KMR4150_SETTINGS_PATH " apply " +
                           folder / "profile.json" + " >/dev/null 2>" + err;
  const int status = std::system(line.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(ScratchFolder::Get(err).find(
                "state file " + shared / "board.json" +
                ": cannot save the change, the call fails: " + shared.Refusal("board.json")),
            std::string::npos)
      << ScratchFolder::Get(err);
  EXPECT_EQ(ScratchFolder::Get(victim), R"({"settings": {}, "flash": {}})");
  EXPECT_TRUE(std::filesystem::is_symlink(shared / "board.json"));
}

}  // namespace
