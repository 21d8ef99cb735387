// A command's standard output, checked: what the command prints reaches descriptor 1 through a
// buffer of our own that keeps the first failed write's reason, and Finish flushes and closes
// it. So a full disk, a closed descriptor or a device that refuses the output fails the command
// instead of leaving a short or empty file behind a status of success.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace kmr4150::files {

class StandardOutput {
 public:
  // Ignores SIGPIPE for the process: a reader that went away fails the write, which Finish
  // reports, instead of ending the command without a word. A closed descriptor 1 is taken by a
  // stand-in that refuses writes, so that no file the command opens becomes its output.
  StandardOutput();
  ~StandardOutput();
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  std::ostream& Stream() { return stream_; }

  // Flushes and closes standard output. When any of the output did not reach it, says so on
  // err ("kmr4150-status: cannot write standard output: No space left on device") and returns
  // failedStatus, whatever status was: what status reported is lost with the output. Otherwise
  // status. Descriptor 1 is then taken by the same stand-in, for a command that goes on.
  int Finish(int status, std::string_view program, int failedStatus, std::ostream& err);

 private:
  class Buffer;
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
};

// Whether path names the file that standard output goes to (/dev/stdout, /dev/fd/1, the file it
// is redirected to, a link to any of them), so that a command writes there as it would print.
bool IsStandardOutput(const std::string& path);

}  // namespace kmr4150::files
