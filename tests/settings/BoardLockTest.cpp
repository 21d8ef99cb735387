// The board lock: nested holders in one process share the outermost one's file lock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "BoardLock.h"
#include "ScratchFolder.h"
#include "files/FileLock.h"

namespace kmr4150::settings {
namespace {

using std::chrono::milliseconds;

// Whether another holder (another open file, as another program has) could take the lock now.
bool FreeForAnother(const std::string& path) {
  return files::FileLock::Acquire(path, milliseconds(0)).Held();
}

TEST(BoardLockTest, ANestedHolderSharesTheOutermostLockAndLeavesItHeld) {
  const files::ScratchFolder folder;
  const std::string path = folder / "board.lock";
  ::setenv(kBoardLockVariable, path.c_str(), 1);
  {
    const BoardLock outer(milliseconds(100));
    ASSERT_TRUE(outer.Held()) << outer.Reason();
    {
      // No time to wait: a nested holder that took the file lock again would find it held by
      // the outer one, and wait for itself.
      bool waited = false;
      const BoardLock inner(milliseconds(0), [&waited] { waited = true; });
      EXPECT_TRUE(inner.Held()) << inner.Reason();
      EXPECT_FALSE(waited);
      EXPECT_FALSE(FreeForAnother(path));
    }
    EXPECT_FALSE(FreeForAnother(path)) << "the inner holder let go of the outer one's lock";
  }
  EXPECT_TRUE(FreeForAnother(path)) << "the outermost holder kept the lock";
  ::unsetenv(kBoardLockVariable);
}

}  // namespace
}  // namespace kmr4150::settings
