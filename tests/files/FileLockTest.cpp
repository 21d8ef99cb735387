#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ScratchFolder.h"
#include "files/FileLock.h"

namespace kmr4150::files {
namespace {

using std::chrono::milliseconds;

TEST(FileLock, ASecondHolderWaitsWithinItsBoundAndSaysWhichLock) {
  ScratchFolder folder;
  const std::string path = folder / "board.lock";
  FileLock first = FileLock::Acquire(path, milliseconds(0));
  ASSERT_TRUE(first.Held()) << first.Reason();

  int waits = 0;
  const FileLock second = FileLock::Acquire(path, milliseconds(60), [&] { ++waits; });
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(second.Reason(), "the lock " + path + " is held by another program (waited 0.1 s)");
  EXPECT_EQ(waits, 1);

  first.Release();
  const FileLock third = FileLock::Acquire(path, milliseconds(0), [&] { ++waits; });
  EXPECT_TRUE(third.Held()) << third.Reason();
  EXPECT_EQ(waits, 1);
}

TEST(FileLock, RefusesALinkOrAFifoAsItsFile) {
  ScratchFolder folder;
  ScratchFolder::Put(folder / "victim", "untouched");
  std::filesystem::create_symlink(folder / "victim", folder / "link.lock");
  ASSERT_EQ(::mkfifo((folder / "fifo.lock").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {folder / "link.lock",
       "cannot open the lock " + folder / "link.lock" + ": it is a symbolic link"},
      {folder / "fifo.lock",
       "cannot use the lock " + folder / "fifo.lock" + ": is a FIFO, not a regular file"},
      {folder / "missing/x.lock",
       "cannot open the lock " + folder / "missing/x.lock" + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    const FileLock lock = FileLock::Acquire(c.path, milliseconds(0));
    EXPECT_FALSE(lock.Held()) << c.path;
    EXPECT_EQ(lock.Reason(), c.reason);
  }
  EXPECT_EQ(ScratchFolder::Get(folder / "victim"), "untouched");
}

}  // namespace
}  // namespace kmr4150::files
