// Time of kmr4150-settings' dump and of an apply that changes every setting, on the simulated
// board, beside the floor: the same device calls made back to back with nothing around them.
// Goal: at most 1.1 times the floor, that is no pauses and little work beside the calls. The
// dump writes to standard output (captured); "beside" is the time spent outside device calls.
// A last line times nlohmann-json alone writing and reading the profile, which no dump or apply
// can do without; beside a fast board it shows how close to the floor the goal can be met.
//
//   settings_profile_benchmark            the board in the process
//   settings_profile_benchmark --shared   the board in a state file (KMR4150_SIM_STATE), as
//                                         when dump, apply and the utility share it
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BoardFacts.h"
#include "CallGroup.h"
#include "KMR4150.h"
#include "KMR4150SimControl.h"
#include "OtherValues.h"
#include "settings_cli/Profile.h"
#include "settings_cli/SettingsApp.h"

namespace {

using namespace kmr4150::settings;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 200;

double Microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

double Median(std::vector<double> samples) {
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

int RunCommand(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const kmr4150::StopRequest none;
  const int status = RunSettingsApp(args, out, err, none);
  if (status != 0) std::fprintf(stderr, "%s", err.str().c_str());
  return status;
}

std::vector<std::vector<Value>> ReadAllGroups() {
  std::vector<std::vector<Value>> all;
  for (const CallGroup& group : Groups()) {
    all.emplace_back(group.members.size());
    group.read(all.back());
  }
  return all;
}

// The calls of a dump: every group read, the board's facts.
void DumpCalls() {
  Connect();
  ReadAllGroups();
  ReadBoardFacts();
  Disconnect();
}

// The calls of an apply that changes every setting: every group read, written, read back.
void ApplyCalls(const std::vector<std::vector<Value>>& target) {
  Connect();
  std::vector<Value> values;
  std::size_t i = 0;
  for (const CallGroup& group : Groups()) {
    values.assign(group.members.size(), Value{});
    group.read(values);
    group.write(target[i++]);
    group.read(values);
  }
  Disconnect();
}

template <typename F>
double Time(F&& f) {
  kmr4150::sim::ClearJournal();
  const auto start = Clock::now();
  f();
  return Microseconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const bool shared = argc > 1 && std::string(argv[1]) == "--shared";
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kmr4150-settings-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  if (shared) ::setenv("KMR4150_SIM_STATE", (dir / "board.json").c_str(), 1);
  const std::string profiles[2] = {(dir / "a.json").string(), (dir / "b.json").string()};

  // Two profiles that differ in every setting, and the device values of each.
  std::vector<std::vector<Value>> targets[2];
  if (RunCommand({"dump", "-o", profiles[0]}) != 0) return 1;
  Connect();
  targets[0] = ReadAllGroups();
  if (!kmr4150::settings::test::ChangeEverySetting()) return 1;
  targets[1] = ReadAllGroups();
  Disconnect();
  if (RunCommand({"dump", "-o", profiles[1]}) != 0) return 1;

  std::string profileText;
  {
    std::ifstream file(profiles[0]);
    profileText.assign(std::istreambuf_iterator<char>(file), {});
  }
  Json profileJson = Json::parse(profileText);

  std::vector<double> dump, dumpFloor, apply, applyFloor, jsonWrite, jsonRead;
  std::size_t dumpCalls = 0;
  std::size_t applyCalls = 0;
  for (int round = 0; round < kRounds; ++round) {
    dump.push_back(Time([&] { RunCommand({"dump"}); }));
    dumpCalls = kmr4150::sim::Journal().size();
    dumpFloor.push_back(Time(DumpCalls));
    // The board holds the second profile: the apply takes it to the first and the floor's calls
    // back to the second, each changing every setting.
    apply.push_back(Time([&] { RunCommand({"apply", profiles[0]}); }));
    applyCalls = kmr4150::sim::Journal().size();
    applyFloor.push_back(Time([&] { ApplyCalls(targets[1]); }));
    jsonWrite.push_back(Time([&] { profileText = profileJson.dump(2); }));
    jsonRead.push_back(Time([&] { profileJson = Json::parse(profileText); }));
  }
  std::filesystem::remove_all(dir);

  std::printf("kmr4150-settings on the simulated board (%s), median of %d rounds\n",
              shared ? "shared through its state file" : "in the process", kRounds);
  std::printf("%-40s %9s %9s %9s %7s %6s\n", "", "time us", "floor us", "beside us", "ratio",
              "goal");
  const auto line = [](const char* what, std::size_t calls, double time, double floor) {
    std::printf("%-40s %9.1f %9.1f %9.1f %7.2f %6s\n",
                (std::string(what) + " (" + std::to_string(calls) + " calls)").c_str(), time, floor,
                time - floor, time / floor, "<=1.10");
  };
  line("dump", dumpCalls, Median(dump), Median(dumpFloor));
  line("apply changing every setting", applyCalls, Median(apply), Median(applyFloor));
  std::printf("nlohmann-json alone: writing the profile %.1f us, reading it %.1f us\n",
              Median(jsonWrite), Median(jsonRead));
  return 0;
}
