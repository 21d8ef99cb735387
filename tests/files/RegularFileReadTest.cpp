/*
 * Reads paths of various kinds through ReadRegularFile with a size limit and checks the status,
 * the reason and the content together. Links are followed, anything that does not end at a regular
 * file is refused, and a missing file has a status of its own so that a caller can tell it from a
 * refusal.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ScratchFolder.h"
#include "files/RegularFileRead.h"

namespace kmr4150::files {
namespace {

using Status = FileRead::Status;

TEST(RegularFileRead, ReadsARegularFileWholeAndALinkToOne) {
  ScratchFolder folder;
  // 8 + 5000 bytes, so the content does not fit in a single 4096-byte block.
  const std::string content = std::string("{\"a\":1}\n") + std::string(5000, 'x');
  ScratchFolder::Put(folder / "p.json", content);
  std::filesystem::create_symlink(folder / "p.json", folder / "link.json");
  for (const std::string name : {"p.json", "link.json"}) {
    const FileRead read = ReadRegularFile(folder / name, 1 << 20);
    ASSERT_EQ(read.status, Status::kRead) << name << ": " << read.reason;
    EXPECT_EQ(read.content, content) << name;
  }
}

TEST(RegularFileRead, RefusesWhatIsNotARegularFileOrTooLargeWithoutBlocking) {
  ScratchFolder folder;
  ScratchFolder::Put(folder / "big", std::string(1025, 'x'));
  // The limit itself is allowed: 1024 bytes are read, 1025 are refused.
  ScratchFolder::Put(folder / "limit", std::string(1024, 'x'));
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);  // no writer: must not wait for one
  std::filesystem::create_directory(folder / "dir");
  // The link names itself, so resolving it never ends and the system gives up.
  std::filesystem::create_symlink("loop", folder / "loop");
  struct Case {
    std::string path;
    Status status;
    std::string reason;
  };
  const Case cases[] = {
      {folder / "missing", Status::kMissing, "No such file or directory"},
      {folder / "dir", Status::kRefused, "is a directory"},
      {folder / "fifo", Status::kRefused, "is a FIFO, not a regular file"},
      {"/dev/zero", Status::kRefused, "is a device, not a regular file"},
      {folder / "loop", Status::kRefused, "Too many levels of symbolic links"},
      {folder / "big", Status::kRefused, "is larger than 1024 bytes"},
      {folder / "limit", Status::kRead, ""},
  };
  for (const Case& c : cases) {
    const FileRead read = ReadRegularFile(c.path, 1024);
    EXPECT_EQ(read.status, c.status) << c.path;
    EXPECT_EQ(read.reason, c.reason) << c.path;
    if (c.status != Status::kRead) {
      // A refusal hands over no partial content, not even for the file that is one byte too large.
      EXPECT_TRUE(read.content.empty()) << c.path;
    }
  }
}

}  // namespace
}  // namespace kmr4150::files
