/*
 * Takes lock files in a scratch folder and checks who gets the lock, how long a refused caller
 * waits and what the refusal says. Acquire always returns a FileLock, so each case asks Held()
 * first and then reads Reason() or Holder(). The holder's name comes from the line it writes into
 * the lock file, which the cases also overwrite by hand to see which lines are believed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <thread>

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
  // Both attempts come from this one process, so the lock must keep out a second holder here as
  // well as in another program.
  const FileLock second = FileLock::Acquire(path, milliseconds(60), [&] { ++waits; });
  EXPECT_FALSE(second.Held());
  const std::string holder = "files_tests, process " + std::to_string(::getpid());
  // The 60 ms bound is reported in seconds with one decimal, hence 0.1.
  EXPECT_EQ(second.Reason(), "the lock " + path + " is held by " + holder + " (waited 0.1 s)");
  // The callback tells that waiting has begun; it does not run again for each retry. The third
  // attempt below gets the lock at once and leaves the count at 1.
  EXPECT_EQ(waits, 1);

  first.Release();
  EXPECT_EQ(ScratchFolder::Get(path), "") << "the holder's line goes with it";
  const FileLock third = FileLock::Acquire(path, milliseconds(0), [&] { ++waits; });
  EXPECT_TRUE(third.Held()) << third.Reason();
  EXPECT_EQ(waits, 1);
}

TEST(FileLock, TheHolderWritesItsNameAndProcessAndARefusalNamesItOnlyFromACompleteLiveRecord) {
  ScratchFolder folder;
  const std::string path = folder / "board.lock";
  // Text left in the file is not a lock: the file can be taken, and the old line is replaced
  // whole.
  ScratchFolder::Put(path, "someone-before 1\n");
  const FileLock first = FileLock::Acquire(path, milliseconds(0));
  ASSERT_TRUE(first.Held()) << first.Reason();
  EXPECT_EQ(ScratchFolder::Get(path), "files_tests " + std::to_string(::getpid()) + "\n");

  // The parent lives as long as this test, which makes its number a live process other than this
  // one.
  const std::string parent = std::to_string(::getppid());
  struct Case {
    std::string record;  // what the holder's line says
    std::string holder;  // as the refusal names it
  };
  const Case cases[] = {
      {"kmr4150-settings " + parent + "\n", "kmr4150-settings, process " + parent},
      // A holder killed with its line still there, since gone.
      {"kmr4150-settings " + std::to_string(INT_MAX) + "\n", "another program"},
      {"kmr4150-settings " + parent, "another program"},  // still being written
      {"", "another program"},
      {"two words " + parent + "\n", "another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // Put rewrites the same file in place, so the first lock still holds it and only the name in
    // the refusal changes.
    ScratchFolder::Put(path, c.record);
    const FileLock refused = FileLock::Acquire(path, milliseconds(0));
    ASSERT_FALSE(refused.Held());
    EXPECT_EQ(refused.Reason(), "the lock " + path + " is held by " + c.holder + " (waited 0 s)");
    EXPECT_EQ(refused.Holder().has_value(), c.holder != "another program");
  }
}

TEST(FileLock, AWaiterSpendsItsIntervalsInItsOwnPauseUpToTheBound) {
  ScratchFolder folder;
  const std::string path = folder / "board.lock";
  const FileLock first = FileLock::Acquire(path, milliseconds(0));
  ASSERT_TRUE(first.Held()) << first.Reason();
  int pauses = 0;
  const auto start = std::chrono::steady_clock::now();
  const FileLock second =
      FileLock::Acquire(path, milliseconds(100), {}, [&](milliseconds interval) {
        EXPECT_GT(interval.count(), 0);
        ++pauses;
        std::this_thread::sleep_for(interval);
      });
  EXPECT_FALSE(second.Held());
  // The bound is also a minimum: a refusal must not come before the full 100 ms have passed.
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));
  EXPECT_GE(pauses, 2);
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
  // Had the link been followed, the holder's line would have overwritten this file.
  EXPECT_EQ(ScratchFolder::Get(folder / "victim"), "untouched");
}

}  // namespace
}  // namespace kmr4150::files
