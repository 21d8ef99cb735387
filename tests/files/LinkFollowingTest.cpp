// Another user's link in a sticky, world-writable folder is never followed to write, replace or
// lock, whatever the machine's fs.protected_symlinks; a link of this user or of the folder's
// owner is, and so is any link elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "OrdinaryUser.h"
#include "ScratchFolder.h"
#include "SharedFolder.h"
#include "files/FileLock.h"
#include "files/FileReplace.h"
#include "files/LinkFollowing.h"

namespace kmr4150::files {
namespace {

constexpr const char* kRootsContent = "root's own";

// What a writer does through a path: nullopt when done, else its reason.
using Writer = std::function<std::optional<std::string>(const std::string& path)>;

struct NamedWriter {
  const char* name;
  Writer write;
};

const NamedWriter kWriters[] = {
    {"WriteFile", [](const std::string& path) { return WriteFile(path, "metrics"); }},
    {"CheckReplaceable", [](const std::string& path) { return CheckReplaceable(path); }},
};

class LinkFollowingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RunningAsRoot()) GTEST_SKIP() << "a link that belongs to another user needs root";
    std::filesystem::create_directory(folder_ / "private");
    ::chmod((folder_ / "private").c_str(), 0700);
    ScratchFolder::Put(Victim(), kRootsContent);
    ::chmod(Victim().c_str(), 0600);
  }
  std::string Victim() const { return folder_ / "private/file"; }

  ScratchFolder folder_;
};

TEST_F(LinkFollowingTest, AnotherUsersLinkInAStickyFolderIsRefusedNamingIt) {
  const SharedFolder shared(folder_);
  ASSERT_TRUE(shared.Plant("metrics.prom", Victim(), kOrdinaryUid));
  ASSERT_TRUE(shared.Plant("folder", folder_ / "private", kOrdinaryUid));
  for (const NamedWriter& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    EXPECT_EQ(writer.write(shared / "metrics.prom"), shared.Refusal("metrics.prom"));
    EXPECT_EQ(writer.write(shared / "folder/new"), shared.Refusal("folder")) << "inside the path";
  }
  const FileLock lock = FileLock::Acquire(shared / "folder/x.lock", std::chrono::milliseconds(0));
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(lock.Reason(),
            "cannot open the lock " + shared / "folder/x.lock" + ": " + shared.Refusal("folder"));
  EXPECT_EQ(FollowLinks(shared / "metrics.prom").refusal, shared.Refusal("metrics.prom"));

  EXPECT_EQ(ScratchFolder::Get(Victim()), kRootsContent);
  EXPECT_EQ(std::filesystem::directory_iterator(folder_ / "private")->path(), Victim())
      << "something was made in root's folder";
  EXPECT_TRUE(std::filesystem::is_symlink(shared / "metrics.prom")) << "the link was replaced";
}

TEST_F(LinkFollowingTest, ALinkOfThisUserOfTheFolderOwnerOrOutsideAStickyFolderIsFollowed) {
  struct Case {
    const char* name;
    uid_t folderOwner;
    uid_t linkOwner;
    mode_t folderMode;
  };
  const Case cases[] = {
      {"this user's link in a sticky folder", 0, 0, 01777},
      {"the folder owner's link in his sticky folder", kOrdinaryUid, kOrdinaryUid, 01777},
      {"another user's link in a folder that is not sticky", 0, kOrdinaryUid, 0777},
      {"another user's link in a sticky folder only its owner writes", 0, kOrdinaryUid, 01755},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_ / "shared");
    const SharedFolder shared(folder_, c.folderOwner);
    ASSERT_EQ(::chmod(shared.Path().c_str(), c.folderMode), 0);
    ASSERT_TRUE(shared.Plant("link", Victim(), c.linkOwner));
    ScratchFolder::Put(Victim(), kRootsContent);
    EXPECT_EQ(FollowLinks(shared / "link").path, Victim());
    for (const NamedWriter& writer : kWriters) {
      EXPECT_EQ(writer.write(shared / "link"), std::nullopt) << writer.name;
    }
    EXPECT_EQ(ScratchFolder::Get(Victim()), "metrics") << "WriteFile did not follow the link";
  }
}

}  // namespace
}  // namespace kmr4150::files
