// Time of one `kmr4150-status --prometheus --output FILE`, as the timer's service runs it every
// minute, beside the sum of its device calls on the simulated board: the same reading made in
// this process. The difference is the program's own work (its start, formatting, writing the
// file); goal: under 20 ms, so that the timer costs nothing measurable. The run's processor
// time and the parts of its own work are shown beside it: starting and ending (a run with
// --help, which loads everything and reads nothing), formatting, and writing, which waits for
// the file and its folder to reach the disk. Medians of 41 runs unless a count is given.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "KMR4150SimControl.h"
#include "files/FileReplace.h"
#include "status_cli/BoardStatus.h"
#include "status_cli/PrometheusForm.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Milliseconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

double Median(std::vector<double> samples) {
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

struct ProgramRun {
  double wall = -1;  // negative when the program failed
  double processor = 0;
};

// One run of the program with args, from spawning it to its exit.
ProgramRun RunProgram(std::vector<std::string> args) {
  args.insert(args.begin(), KMR4150_STATUS_PATH);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // What it prints goes nowhere, as the service's output goes to the journal.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {};
  }
  return {Milliseconds(Clock::now() - start),
          Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime)};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kmr4150-status-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string output = (dir / "kmr4150.prom").string();

  std::vector<double> program, processor, start, calls, formatting, writing;
  std::size_t callCount = 0;
  for (int round = 0; round < rounds; ++round) {
    const ProgramRun run = RunProgram({"--prometheus", "--output", output});
    const ProgramRun help = RunProgram({"--help"});
    if (run.wall < 0 || help.wall < 0) {
      std::fprintf(stderr, "kmr4150-status failed\n");
      return 1;
    }
    program.push_back(run.wall);
    processor.push_back(run.processor);
    start.push_back(help.wall);

    kmr4150::sim::ClearJournal();
    const auto begin = Clock::now();
    const kmr4150::status::BoardStatus status = kmr4150::status::ReadBoardStatus();
    const auto read = Clock::now();
    callCount = kmr4150::sim::Journal().size();
    const std::string text = kmr4150::status::PrometheusForm(status);
    const auto formatted = Clock::now();
    if (kmr4150::files::WriteFile(output, text)) return 1;
    calls.push_back(Milliseconds(read - begin));
    formatting.push_back(Milliseconds(formatted - read));
    writing.push_back(Milliseconds(Clock::now() - formatted));
  }
  std::filesystem::remove_all(dir);

  const double own = Median(program) - Median(calls);
  std::printf(
      "kmr4150-status --prometheus --output FILE on the simulated board, median of %d runs\n",
      rounds);
  const auto line = [](const std::string& what, double ms) {
    std::printf("%-56s %8.2f ms\n", what.c_str(), ms);
  };
  line("one run, from its start to its exit", Median(program));
  line("  its processor time (user and system)", Median(processor));
  line("its " + std::to_string(callCount) + " device calls, made in this process", Median(calls));
  std::printf("%-56s %8.2f ms   goal < 20 ms: %s\n", "the program's own work", own,
              own < 20 ? "met" : "missed");
  line("  starting and ending (a run with --help)", Median(start));
  line("  formatting the metrics", Median(formatting));
  line("  writing the file, on the disk with its folder", Median(writing));
  return 0;
}
