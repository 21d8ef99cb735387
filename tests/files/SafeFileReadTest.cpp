#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "OrdinaryUser.h"
#include "ScratchFolder.h"
#include "files/SafeFileRead.h"

namespace kmr4150::files {
namespace {

using Status = FileRead::Status;

void SetMode(const std::string& path, unsigned mode) {
  std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
}

// A folder "safe" (0755) holding "key" (0644), as an administrator places a key.
class SafeFileReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(safe_);
    SetMode(safe_, 0755);
    ScratchFolder::Put(key_, "the key\n");
    SetMode(key_, 0644);
  }

  ScratchFolder folder_;
  const std::string safe_ = folder_ / "safe";
  const std::string key_ = safe_ + "/key";
};

TEST_F(SafeFileReadTest, ReadsASafeFileAndALinkToOne) {
  std::filesystem::create_symlink(key_, safe_ + "/link");
  for (const std::string& path : {key_, safe_ + "/link", safe_ + "/../safe/key"}) {
    const FileRead read = ReadSafeFile(path, 1024);
    ASSERT_EQ(read.status, Status::kRead) << path << ": " << read.reason;
    EXPECT_EQ(read.content, "the key\n");
  }
  std::filesystem::create_symlink(safe_ + "/gone", safe_ + "/dangling");
  EXPECT_EQ(ReadSafeFile(safe_ + "/dangling", 1024).status, Status::kMissing);
  EXPECT_EQ(ReadSafeFile(safe_ + "/missing", 1024).status, Status::kMissing);
}

struct Unsafe {
  const char* name;
  // Makes the case in the fixture's folders; returns the path to read.
  std::function<std::string(const std::string& folder, const std::string& key)> make;
  // The reason, with FOLDER for the test's folder.
  const char* reason;
  bool needsRoot = false;
};

void PrintTo(const Unsafe& unsafe, std::ostream* out) { *out << unsafe.name; }

class UnsafeFileTest : public SafeFileReadTest, public ::testing::WithParamInterface<Unsafe> {};

const Unsafe kUnsafe[] = {
    {"FileWritableByAll",
     [](const std::string&, const std::string& key) {
       SetMode(key, 0666);
       return key;
     },
     "FOLDER/safe/key is writable by group and others"},
    {"FileWritableByItsGroup",
     [](const std::string&, const std::string& key) {
       SetMode(key, 0664);
       return key;
     },
     "FOLDER/safe/key is writable by its group"},
    {"FolderWritableByOthers",
     [](const std::string& folder, const std::string& key) {
       SetMode(folder + "/safe", 0757);
       return key;
     },
     "FOLDER/safe is writable by others"},
    // The link's target is what is read, so its folders are what count.
    {"LinkIntoAFolderWritableByAll",
     [](const std::string& folder, const std::string& key) {
       std::filesystem::create_directory(folder + "/open");
       SetMode(folder + "/open", 0777);
       std::filesystem::rename(key, folder + "/open/key");
       std::filesystem::create_symlink(folder + "/open/key", key);
       return key;
     },
     "FOLDER/open is writable by group and others"},
    {"Fifo",
     [](const std::string& folder, const std::string&) {
       const std::string fifo = folder + "/safe/fifo";
       EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: must not wait for one
       return fifo;
     },
     "is a FIFO, not a regular file"},
    {"FileOfAnotherUser",
     [](const std::string&, const std::string& key) {
       EXPECT_EQ(::chown(key.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
       return key;
     },
     "FOLDER/safe/key is owned by uid 65534", true},
    // Sticky protects the entries of a folder only when its owner is trusted.
    {"StickyFolderOfAnotherUser",
     [](const std::string& folder, const std::string& key) {
       SetMode(folder + "/safe", 01777);
       EXPECT_EQ(::chown((folder + "/safe").c_str(), kOrdinaryUid, kOrdinaryGid), 0);
       return key;
     },
     "FOLDER/safe is owned by uid 65534", true},
};

TEST_P(UnsafeFileTest, IsRefusedWithWhatOthersCouldChange) {
  const Unsafe& unsafe = GetParam();
  if (unsafe.needsRoot && !RunningAsRoot()) GTEST_SKIP() << "only root can give a file away";
  const std::string path = unsafe.make(folder_ / "", key_);
  const FileRead read = ReadSafeFile(path, 1024);
  std::string reason = unsafe.reason;
  if (const auto at = reason.find("FOLDER/"); at != std::string::npos) {
    reason.replace(at, 7, folder_ / "");
  }
  EXPECT_EQ(read.status, Status::kRefused);
  EXPECT_NE(read.reason.find(reason), std::string::npos) << read.reason;
  EXPECT_EQ(read.content, "");
}

INSTANTIATE_TEST_SUITE_P(EachWay, UnsafeFileTest, ::testing::ValuesIn(kUnsafe),
                         [](const auto& test) { return std::string(test.param.name); });

// A folder such as /tmp: root's and sticky, so that no one replaces another's entry.
TEST_F(SafeFileReadTest, TakesAStickyFolderOfRoots) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can make a folder root's";
  SetMode(safe_, 01777);
  EXPECT_EQ(ReadSafeFile(key_, 1024).status, Status::kRead);
  EXPECT_TRUE(ListSafeFolder(safe_).Read());
}

TEST_F(SafeFileReadTest, ListsASafeFolderAndRefusesAnUnsafeOne) {
  ScratchFolder::Put(safe_ + "/.hidden", "");
  const FolderList list = ListSafeFolder(safe_);
  ASSERT_TRUE(list.Read()) << list.reason;
  EXPECT_EQ(list.names, (std::vector<std::string>{".hidden", "key"}));
  EXPECT_EQ(ListSafeFolder(folder_ / "missing").status, Status::kMissing);
  EXPECT_EQ(ListSafeFolder(key_).status, Status::kRefused);
  SetMode(safe_, 0775);
  const FolderList unsafe = ListSafeFolder(safe_);
  EXPECT_EQ(unsafe.status, Status::kRefused);
  EXPECT_EQ(unsafe.reason.find(safe_ + " is writable by its group"), 0u) << unsafe.reason;
  EXPECT_TRUE(unsafe.names.empty());
}

}  // namespace
}  // namespace kmr4150::files
