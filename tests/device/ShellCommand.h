// A command line run through the shell, as a user runs kmr4150-board and the programs beside it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kmr4150::board {

struct CommandRun {
  int exitStatus;
  std::string output;  // standard output, and standard error where the command line sends it
};

// A command that has not ended after `timeoutSeconds` is killed and fails, so that a program
// that hangs fails its test rather than holding up the suite.
inline CommandRun Shell(const std::string& command, int timeoutSeconds = 20) {
  const std::string timed = "timeout -s KILL " + std::to_string(timeoutSeconds) + " " + command;
  FILE* pipe = popen(timed.c_str(), "r");
  if (pipe == nullptr) return {-1, "cannot run"};
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

}  // namespace kmr4150::board
