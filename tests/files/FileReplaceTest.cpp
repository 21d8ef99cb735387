#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "ScratchFolder.h"
#include "files/FileReplace.h"

namespace kmr4150::files {
namespace {

struct stat StatOf(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status;
}

TEST(FileReplace, ReplacesARegularFileAsAWholeKeepingItsPermissions) {
  ScratchFolder folder;
  const std::string path = folder / "out.json";
  ScratchFolder::Put(path, "old content that is longer than the new");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const ino_t before = StatOf(path).st_ino;

  ASSERT_EQ(WriteFile(path, "new"), std::nullopt);
  EXPECT_EQ(ScratchFolder::Get(path), "new");
  EXPECT_NE(StatOf(path).st_ino, before) << "written in place, not replaced";
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
  EXPECT_EQ(folder.Entries(), 1u) << "a temporary stayed behind";
}

TEST(FileReplace, CreatesANewFileAndLeavesAPlantedTemporaryNameAlone) {
  ScratchFolder folder;
  const std::string path = folder / "out.json";
  // Names that a predictable temporary would take, planted as links to a victim.
  ScratchFolder::Put(folder / "victim", "untouched");
  for (const std::string name : {"out.json.tmp", ".out.json.tmp", "out.json.partial"}) {
    std::filesystem::create_symlink(folder / "victim", folder / name);
  }
  ASSERT_EQ(WriteFile(path, "content"), std::nullopt);
  EXPECT_EQ(ScratchFolder::Get(path), "content");
  EXPECT_EQ(ScratchFolder::Get(folder / "victim"), "untouched");
  EXPECT_EQ(folder.Entries(), 5u);
}

TEST(FileReplace, ALinkToARegularFileReplacesTheFileNotTheLink) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "real");
  ScratchFolder::Put(folder / "real/target.json", "old");
  std::filesystem::create_symlink(folder / "real/target.json", folder / "link.json");

  ASSERT_EQ(WriteFile(folder / "link.json", "new"), std::nullopt);
  EXPECT_TRUE(S_ISLNK(StatOf(folder / "link.json").st_mode));
  EXPECT_EQ(ScratchFolder::Get(folder / "real/target.json"), "new");
}

TEST(FileReplace, WritesThroughAFifoWithAReaderAndADevice) {
  ScratchFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
  });
  // The reader may not have opened it yet: a FIFO nobody reads is refused, so try until it is.
  std::optional<std::string> failure;
  for (int i = 0; i < 500; ++i) {
    failure = WriteFile(fifo, "through the fifo");
    if (failure != "no program reads the FIFO") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  reader.join();
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(received, "through the fifo");
  EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));

  EXPECT_EQ(WriteFile("/dev/null", "discarded"), std::nullopt);
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
}

TEST(FileReplace, RefusesWhatItCanNeitherReplaceNorWriteThrough) {
  ScratchFolder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "dir");
  std::filesystem::create_symlink(folder / "nothing", folder / "dangling");
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {folder / "fifo", "no program reads the FIFO"},
      {folder / "dir", "is a directory"},
      {folder / "missing-folder/x.json", "No such file or directory"},
      {folder / "dangling", "is a symbolic link to a file that does not exist"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteFile(c.path, "x", std::chrono::milliseconds(50)), c.reason) << c.path;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "nothing"));
  EXPECT_EQ(folder.Entries(), 3u);
}

TEST(FileReplace, ChecksAtStartWhatItCouldReplaceLater) {
  ScratchFolder folder;
  ScratchFolder::Put(folder / "flash.bin", "x");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder / "nothing", folder / "dangling");
  struct Case {
    std::string path;
    std::optional<std::string> reason;
  };
  // As WriteFile answers each of them.
  const Case cases[] = {
      {folder / "flash.bin", std::nullopt},
      {folder / "new.bin", std::nullopt},
      {folder / "fifo", "is a FIFO, not a regular file"},
      {"/dev/null", "is a device, not a regular file"},
      {folder / "missing-folder/x.bin", "No such file or directory"},
      {folder / "dangling", "is a symbolic link to a file that does not exist"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckReplaceable(c.path), c.reason) << c.path;
  EXPECT_EQ(folder.Entries(), 3u);
  EXPECT_FALSE(std::filesystem::exists(folder / "nothing"));
  EXPECT_FALSE(std::filesystem::exists(folder / "new.bin"));
}

}  // namespace
}  // namespace kmr4150::files
