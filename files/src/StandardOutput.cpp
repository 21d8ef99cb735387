#include "files/StandardOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <streambuf>
#include <vector>

#include "WriteAll.h"
#include "files/FileReplace.h"

namespace kmr4150::files {

// Holds what is printed and hands it to descriptor 1 in large writes; after a failure it takes
// nothing more, and the stream goes bad.
class StandardOutput::Buffer : public std::streambuf {
 public:
  Buffer() : space_(64 * 1024) { setp(space_.data(), space_.data() + space_.size()); }

  // Flushes and closes. A descriptor that was closed from the start is no failure when nothing
  // was printed to it.
  std::optional<std::string> Close() {
    if (Drain() && ::close(STDOUT_FILENO) != 0 && (errno != EBADF || written_)) {
      failure_ = std::strerror(errno);
    }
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

StandardOutput::StandardOutput() : buffer_(std::make_unique<Buffer>()), stream_(buffer_.get()) {}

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
