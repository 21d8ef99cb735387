#pragma once

// A program run by a test as its own process, with its standard output and error collected,
// so that signals and exit statuses are the real ones.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kmr4150::mcu::test {

// Where a child's standard output goes: a pipe the test reads, a pipe whose reading end is
// closed at once, or a file opened for writing (such as /dev/full).
struct ChildOutput {
  enum class Kind { kCollected, kClosedPipe, kFile } kind = Kind::kCollected;
  std::string path;
};

class ChildProcess {
 public:
  using Output = ChildOutput;

  // Starts `arguments` (the program first); standard input is /dev/null. Fails the test (and
  // leaves Running() false) when it cannot start.
  explicit ChildProcess(const std::vector<std::string>& arguments, Output output = {});
  // Kills a child still running and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Running() const { return pid_ > 0 && !status_; }
  void Signal(int signal) const;

  // Collects output until `done` holds for it or `timeout` passes; true when it held.
  bool CollectUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  bool ErrHolds(const std::string& text, std::chrono::milliseconds timeout);
  // The first line of standard output, without its line end; empty after `timeout`.
  std::string FirstLine(std::chrono::milliseconds timeout);
  // Waits for the end, at most `timeout` (then kills it), collecting what it writes. The
  // wait status, or none when it had to be killed.
  std::optional<int> Wait(std::chrono::milliseconds timeout);

  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }

 private:
  // Reads what is there within `slice`; false once both streams are closed.
  bool Collect(std::chrono::milliseconds slice);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::optional<int> status_;
  std::string out_;
  std::string err_;
};

}  // namespace kmr4150::mcu::test
