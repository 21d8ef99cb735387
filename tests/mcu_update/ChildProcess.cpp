/*
 * Starts a program with posix_spawn and gathers what it writes through pipes, without a thread of
 * its own. Collect is the single place that reads the pipes, and the waiting methods call it in
 * short slices, so output arrives only while the test is inside one of them. The process counts as
 * running until Wait stores its status, even if it has already exited.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <thread>

extern char** environ;

namespace kmr4150::mcu::test {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, Output output) {
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  // For a file no pipe is made and both ends stay -1, which the close calls further down test for.
  // O_CLOEXEC keeps the original pipe ends out of the child.
  if (output.kind != Output::Kind::kFile && pipe2(outPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return;
  }
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output.kind == Output::Kind::kFile) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else {
    // The copy made by dup2 does not inherit close-on-exec, so the child keeps it as its standard
    // output.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  // The child starts with every signal at its default and none blocked, whatever the test has.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent must give up its writing ends, or its reads would never see end-of-file after the
  // child exits.
  if (outPipe[1] >= 0) close(outPipe[1]);
  close(errPipe[1]);
  errFd_ = errPipe[0];
  // With no reader left, a write by the child raises SIGPIPE, or fails with EPIPE if it ignores
  // that signal.
  if (output.kind == Output::Kind::kClosedPipe) {
    close(outPipe[0]);
  } else {
    outFd_ = outPipe[0];
  }
  if (spawned != 0) {
    pid_ = -1;
    ADD_FAILURE() << "cannot start " << arguments.front();
  }
}

ChildProcess::~ChildProcess() {
  if (Running()) {
    kill(pid_, SIGKILL);
    Wait(std::chrono::seconds(10));
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

void ChildProcess::Signal(int signal) const {
  if (Running()) kill(pid_, signal);
}

bool ChildProcess::Collect(std::chrono::milliseconds slice) {
  std::array<pollfd, 2> fds{pollfd{outFd_, POLLIN, 0}, pollfd{errFd_, POLLIN, 0}};
  if (outFd_ < 0 && errFd_ < 0) return false;
  // A slice without output still gives true; poll skips entries whose descriptor is negative, so a
  // closed stream does no harm.
  if (poll(fds.data(), fds.size(), static_cast<int>(slice.count())) <= 0) return true;
  const std::array<std::pair<int*, std::string*>, 2> streams{{{&outFd_, &out_}, {&errFd_, &err_}}};
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (fds[i].fd < 0 || fds[i].revents == 0) continue;
    char buffer[4096];
    const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      streams[i].second->append(buffer, static_cast<std::size_t>(got));
    } else {
      close(*streams[i].first);
      *streams[i].first = -1;
    }
  }
  return true;
}

bool ChildProcess::CollectUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline || !Collect(std::chrono::milliseconds(10))) {
      // Tests once more, because the last slice may have brought the awaited text.
      return done();
    }
  }
  return true;
}

bool ChildProcess::ErrHolds(const std::string& text, std::chrono::milliseconds timeout) {
  return CollectUntil([&] { return err_.find(text) != std::string::npos; }, timeout);
}

std::string ChildProcess::FirstLine(std::chrono::milliseconds timeout) {
  if (!CollectUntil([&] { return out_.find('\n') != std::string::npos; }, timeout)) return {};
  return out_.substr(0, out_.find('\n'));
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Collecting between the checks keeps a child that writes more than a pipe holds from blocking
  // forever and never exiting.
  while (!status_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "still running after " << timeout.count() << " ms: killed";
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      status_ = status;
      return std::nullopt;
    }
    // With both streams closed Collect returns at once, so the sleep prevents a busy loop.
    if (!Collect(std::chrono::milliseconds(10))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Output written just before the exit may still be in the pipes; reading goes on until both have
  // ended.
  while (Collect(std::chrono::milliseconds(0)) && (outFd_ >= 0 || errFd_ >= 0)) {
  }
  return status_;
}

}  // namespace kmr4150::mcu::test
