#include "files/StandardOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <streambuf>
#include <vector>

#include "WriteAll.h"
#include "files/FileReplace.h"

namespace kmr4150::files {
namespace {

// Takes descriptor 1 while standard output is closed, with a pipe's reading end: writes to it
// fail as on a closed descriptor, and no file the command opens later (a lock, a terminal)
// gets the number and, with it, what is printed.
void HoldClosedStandardOutput() {
  int ends[2] = {-1, -1};
  if (::pipe(ends) != 0) return;
  ::close(ends[1]);
  if (ends[0] != STDOUT_FILENO) {
    ::dup2(ends[0], STDOUT_FILENO);
    ::close(ends[0]);
  }
}

}  // namespace

// Holds what is printed and hands it to descriptor 1 in large writes; after a failure it takes
// nothing more, and the stream goes bad.
class StandardOutput::Buffer : public std::streambuf {
 public:
  Buffer() : space_(64 * 1024) { setp(space_.data(), space_.data() + space_.size()); }

  // Flushes and closes. A descriptor that was closed from the start is no failure when nothing
  // was printed to it.
  std::optional<std::string> Close() {
    if (!Drain()) return failure_;
    const bool closed = ::close(STDOUT_FILENO) == 0;
    const int reason = errno;
    HoldClosedStandardOutput();
    if (!closed && (reason != EBADF || written_)) failure_ = std::strerror(reason);
    return failure_;
  }

 protected:
  int overflow(int c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    if (failure_) return false;
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    if (!pending.empty()) {
      written_ = true;
      failure_ = WriteAll(STDOUT_FILENO, pending, kWriteThroughTimeout);
    }
    setp(space_.data(), space_.data() + space_.size());
    return !failure_;
  }

  std::vector<char> space_;
  std::optional<std::string> failure_;
  bool written_ = false;
};

StandardOutput::StandardOutput() : buffer_(std::make_unique<Buffer>()), stream_(buffer_.get()) {
  std::signal(SIGPIPE, SIG_IGN);
  if (::fcntl(STDOUT_FILENO, F_GETFD) < 0 && errno == EBADF) HoldClosedStandardOutput();
}

StandardOutput::~StandardOutput() = default;

int StandardOutput::Finish(int status, std::string_view program, int failedStatus,
                           std::ostream& err) {
  stream_.flush();
  if (const auto failure = buffer_->Close()) {
    err << program << ": cannot write standard output: " << *failure << "\n";
    return failedStatus;
  }
  return status;
}

bool IsStandardOutput(const std::string& path) {
  struct stat named {};
  struct stat output {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
         named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

}  // namespace kmr4150::files
