// Time of one `kmr4150-status --prometheus --output FILE`, as the timer's service runs it every
// minute, beside the sum of its device calls on the simulated board: the same reading made in
// this process. The difference is the program's own work (its start, formatting, writing the
// file); goal: under 20 ms, so that the timer costs nothing measurable. Medians of 41 runs
// unless a count is given.
#include <spawn.h>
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

double Median(std::vector<double> samples) {
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

// One run of the program, from spawning it to its exit; negative when it failed.
double TimeProgram(const std::string& output) {
  std::string program = KMR4150_STATUS_PATH;
  std::string form = "--prometheus";
  std::string option = "--output";
  std::string file = output;
  char* argv[] = {program.data(), form.data(), option.data(), file.data(), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return Milliseconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kmr4150-status-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string output = (dir / "kmr4150.prom").string();

  std::vector<double> program, calls, formatting;
  std::size_t callCount = 0;
  for (int round = 0; round < rounds; ++round) {
    const double run = TimeProgram(output);
    if (run < 0) {
      std::fprintf(stderr, "kmr4150-status failed\n");
      return 1;
    }
    program.push_back(run);

    kmr4150::sim::ClearJournal();
    const auto start = Clock::now();
    const kmr4150::status::BoardStatus status = kmr4150::status::ReadBoardStatus();
    const auto read = Clock::now();
    callCount = kmr4150::sim::Journal().size();
    if (kmr4150::files::WriteFile(output, kmr4150::status::PrometheusForm(status))) return 1;
    calls.push_back(Milliseconds(read - start));
    formatting.push_back(Milliseconds(Clock::now() - read));
  }
  std::filesystem::remove_all(dir);

  const double own = Median(program) - Median(calls);
  std::printf(
      "kmr4150-status --prometheus --output FILE on the simulated board, median of %d runs\n",
      rounds);
  std::printf("%-52s %8.2f ms\n", "one run, from its start to its exit", Median(program));
  std::printf("%-52s %8.2f ms\n",
              ("its " + std::to_string(callCount) + " device calls, made in this process").c_str(),
              Median(calls));
  std::printf("%-52s %8.2f ms   goal < 20 ms: %s\n", "the program's own work", own,
              own < 20 ? "met" : "missed");
  std::printf("%-52s %8.2f ms\n", "  of which formatting and writing the file", Median(formatting));
  return 0;
}
