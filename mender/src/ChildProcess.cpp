#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace kmr4150::mender {
namespace {

// Generous for an update at 115200 baud with retries, and still bounded.
constexpr std::chrono::minutes kCommandLimit{30};
// What a pipe holds on Linux by default.
constexpr std::size_t kPipeBytes = 65536;

std::string Describe(int waitStatus) {
  if (WIFSIGNALED(waitStatus)) return "ended by signal " + std::to_string(WTERMSIG(waitStatus));
  return "ended with wait status " + std::to_string(waitStatus);
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, StandardError standardError)
    : argv_(std::move(argv)) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    startFailure_ = "cannot make a pipe for " + argv_[0] + ": " + std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  if (standardError == StandardError::kDrop) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> args;
  for (auto& arg : argv_) args.push_back(arg.data());
  args.push_back(nullptr);
  const int error = posix_spawnp(&pid_, argv_[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (error != 0) {
    pid_ = -1;
    close(pipeEnds[0]);
    startFailure_ = "cannot start " + argv_[0] + ": " + std::strerror(error);
    return;
  }
  output_ = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
  if (output_ >= 0) close(output_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

ChildResult ChildProcess::Finish(std::chrono::steady_clock::time_point deadline) {
  ChildResult result;
  if (pid_ <= 0) {
    result.failure = startFailure_;
    return result;
  }
  char buffer[8192];
  // Past the deadline, what the command wrote before it still counts (a command that ended
  // while another was waited for), up to a pipe's worth, so that one still writing cannot hold
  // on.
  std::size_t readLate = 0;
  while (output_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const bool late = left.count() <= 0;
    if (late && readLate >= kPipeBytes) break;
    pollfd wanted{output_, POLLIN, 0};
    const int ready = poll(&wanted, 1, late ? 0 : static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      close(output_);
      output_ = -1;
      break;
    }
    result.output.append(buffer, static_cast<std::size_t>(got));
    if (late) readLate += static_cast<std::size_t>(got);
  }
  if (output_ >= 0) {
    // The deadline passed with the output still open.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    result.failure = argv_[0] + " did not end in time";
    return result;
  }
  int waitStatus = 0;
  // The output is closed: the command has ended, or is ending, or left a child holding it.
  while (true) {
    const pid_t done = waitpid(pid_, &waitStatus, WNOHANG);
    if (done == pid_) break;
    if (done < 0 && errno != EINTR) {
      result.failure = "cannot wait for " + argv_[0] + ": " + std::strerror(errno);
      pid_ = -1;
      return result;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      result.failure = argv_[0] + " did not end in time";
      return result;
    }
    usleep(2000);
  }
  pid_ = -1;
  if (WIFEXITED(waitStatus)) {
    result.status = WEXITSTATUS(waitStatus);
  } else {
    result.failure = argv_[0] + " " + Describe(waitStatus);
  }
  return result;
}

ChildResult RunCommand(std::vector<std::string> argv, ChildProcess::StandardError standardError) {
  ChildProcess child(std::move(argv), standardError);
  return child.Finish(std::chrono::steady_clock::now() + kCommandLimit);
}

}  // namespace kmr4150::mender
