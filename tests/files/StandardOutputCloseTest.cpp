// A link seam: standard_output_tests is linked with --wrap=close, so that the close of standard
// output can fail as it does where a file system reports a write error only then (NFS, a quota):
// the output did not stay, and the command must not report success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <sstream>

#include "ScratchFolder.h"
#include "files/StandardOutput.h"

namespace {

// Set: the next close of descriptor 1 closes it but fails with EIO.
std::atomic<bool> failNextCloseOfStandardOutput{false};

}  // namespace

extern "C" int __real_close(int fd);  // NOLINT(bugprone-reserved-identifier)

extern "C" int __wrap_close(int fd) {  // NOLINT(bugprone-reserved-identifier)
  const int result = __real_close(fd);
  if (fd == STDOUT_FILENO && failNextCloseOfStandardOutput.exchange(false)) {
    errno = EIO;
    return -1;
  }
  return result;
}

namespace {

using kmr4150::files::ScratchFolder;
using kmr4150::files::StandardOutput;

// What Finish makes of a report printed to a file as standard output, whose close fails or not.
struct Finished {
  int status;
  std::string err;
  std::string file;
};

Finished PrintAndFinish(bool closeFails) {
  const ScratchFolder folder;
  const std::string path = folder / "out";
  const int saved = ::dup(STDOUT_FILENO);
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(file, STDOUT_FILENO);
  ::close(file);
  std::ostringstream err;
  int status = -1;
  {
    StandardOutput out;
    out.Stream() << "the report\n";
    failNextCloseOfStandardOutput = closeFails;
    status = out.Finish(0, "kmr-test", 11, err);
  }
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  return {status, err.str(), ScratchFolder::Get(path)};
}

TEST(StandardOutputCloseTest, AFailedCloseFailsTheCommand) {
  const Finished failed = PrintAndFinish(true);
  EXPECT_EQ(failed.status, 11);
  EXPECT_EQ(failed.err, "kmr-test: cannot write standard output: Input/output error\n");

  const Finished closed = PrintAndFinish(false);
  EXPECT_EQ(closed.status, 0);
  EXPECT_EQ(closed.err, "");
  EXPECT_EQ(closed.file, "the report\n");
}

}  // namespace
