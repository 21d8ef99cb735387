// One simulated board across processes: kmr4150-settings runs as its own program, and with
// KMR4150_SIM_STATE naming a file every run sees what the last one left. The board lock is a
// file of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FileSizeLimit.h"
#include "files/FileLock.h"

extern char** environ;

namespace kmr4150::settings {
namespace {

using Json = nlohmann::json;

class SharedBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kmr4150-shared-board-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    state_ = (dir_ / "board.json").string();
    lock_ = (dir_ / "board.lock").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  struct Run {
    int status;
    std::string out;
    std::string err;
  };

  // Runs kmr4150-settings with args; with shared, on the state file. Output goes through files
  // (outPath and outPath.err) so that concurrent runs need no pipes.
  Run Settings(std::vector<std::string> args, bool shared = true) const {
    const std::string outPath = (dir_ / ("out-" + std::to_string(++runs_))).string();
    pid_t pid = Start(args, shared, outPath);
    return Finish(pid, outPath);
  }

  pid_t Start(std::vector<std::string> args, bool shared, const std::string& outPath) const {
    args.insert(args.begin(), KMR4150_SETTINGS_PATH);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      if (!entry.starts_with("KMR4150_SIM_STATE=") && !entry.starts_with("KMR4150_BOARD_LOCK=")) {
        env.emplace_back(*e);
      }
    }
    if (shared) env.push_back("KMR4150_SIM_STATE=" + state_);
    env.push_back("KMR4150_BOARD_LOCK=" + lock_);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (outPath + ".err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  static std::string Content(const std::string& path) {
    std::stringstream content;
    content << std::ifstream(path).rdbuf();
    return content.str();
  }

  static Run Finish(pid_t pid, const std::string& outPath) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Content(outPath),
            Content(outPath + ".err")};
  }

  std::string Profile(const Json& settings) const {
    const std::string path = (dir_ / ("profile-" + std::to_string(++runs_) + ".json")).string();
    std::ofstream(path) << Json{{"settings", settings}}.dump();
    return path;
  }

  Json Dumped(bool shared = true) const {
    const Run run = Settings({"dump"}, shared);
    EXPECT_EQ(run.status, 0);
    return Json::parse(run.out).at("settings");
  }

  std::filesystem::path dir_;
  std::string state_;
  std::string lock_;
  mutable int runs_ = 0;
};

// A slow board: another program holds the state file's lock most of the time, so that each
// call of the board waits for the next gap.
class SlowBoard {
 public:
  explicit SlowBoard(const std::string& stateFile)
      : thread_([this, lock = stateFile + ".lock"] {
          while (!done_) {
            {
              const files::FileLock held = files::FileLock::Acquire(lock, std::chrono::seconds(2));
              std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
          }
        }) {}
  ~SlowBoard() {
    done_ = true;
    thread_.join();
  }
  SlowBoard(const SlowBoard&) = delete;
  SlowBoard& operator=(const SlowBoard&) = delete;

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// The settings whose value differs between two dumps.
std::set<std::string> Differing(const Json& before, const Json& after) {
  std::set<std::string> keys;
  for (const auto& [key, value] : before.items()) {
    if (after.at(key) != value) keys.insert(key);
  }
  return keys;
}

TEST_F(SharedBoardTest, AStopMidwayEndsApplyAfterTheSettingInFlightWithItsReportOfWhatWasWritten) {
  // One setter each: the board takes them one after another.
  const Json wanted = {{"gps", "disable"},         {"wifi1", "disable"},
                       {"bt1", "disable"},         {"watchdog", "enable"},
                       {"program_led", "on"},      {"wake_on_lan", "enable"},
                       {"external_12v", "enable"}, {"external_5v", "enable"},
                       {"apn", "stopped"},         {"machine_name", "halfway"}};
  struct Case {
    int signal;
    bool json;
  };
  const Case cases[] = {{SIGINT, false}, {SIGTERM, true}, {SIGHUP, false}, {SIGINT, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(sigabbrev_np(c.signal)) + (c.json ? " --json" : " text"));
    std::filesystem::remove(state_);
    const Json before = Dumped();
    std::vector<std::string> args{"apply", Profile(wanted)};
    if (c.json) args.push_back("--json");
    const std::string out = (dir_ / "stopped").string();
    Run run;
    {
      const SlowBoard slow(state_);
      const pid_t pid = Start(args, true, out);
      // Reading alone writes no state: the file comes with the first setting written.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!std::filesystem::exists(state_) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_TRUE(std::filesystem::exists(state_)) << "nothing was written";
      ::kill(pid, c.signal);
      run = Finish(pid, out);
    }
    EXPECT_EQ(run.status, 128 + c.signal) << run.err;
    const std::set<std::string> changed = Differing(before, Dumped());
    EXPECT_GE(changed.size(), 1u);
    EXPECT_LT(changed.size(), wanted.size()) << "the stop came after the end";
    std::set<std::string> reported;
    if (c.json) {
      const Json report = Json::parse(run.out);
      EXPECT_EQ(report.at("stopped").at("signal"), "SIG" + std::string(sigabbrev_np(c.signal)));
      for (const Json& key : report.at("stopped").at("already_written")) reported.insert(key);
      EXPECT_EQ(report.at("changed"), true);
    } else {
      const std::string marker = "Already written: ";
      const std::size_t at = run.out.find(marker);
      ASSERT_NE(at, std::string::npos) << run.out;
      EXPECT_NE(run.out.find("Stopped: stopped by SIG"), std::string::npos) << run.out;
      std::stringstream keys(
          run.out.substr(at + marker.size(), run.out.find('\n', at) - at - marker.size()));
      for (std::string key; std::getline(keys >> std::ws, key, ',');) reported.insert(key);
    }
    EXPECT_EQ(reported, changed) << run.out;
    EXPECT_NE(run.err.find("nothing more written"), std::string::npos) << run.err;
  }
}

TEST_F(SharedBoardTest, ASecondStopEndsApplyAtOnceByItsSignal) {
  const files::FileLock held = files::FileLock::Acquire(lock_, std::chrono::seconds(0));
  ASSERT_TRUE(held.Held()) << held.Reason();
  const std::string out = (dir_ / "twice").string();
  const pid_t pid = Start({"apply", Profile({{"gps", "disable"}})}, true, out);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Content(out + ".err").find("waiting for the board lock") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the first stop waits for a safe place";
  ::kill(pid, SIGTERM);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(Content(out), "");
}

TEST_F(SharedBoardTest, WhatOneProgramSetsTheNextSeesAndOnlyOnTheSharedBoard) {
  EXPECT_EQ(Dumped().at("gps"), "enable");
  EXPECT_FALSE(std::filesystem::exists(state_)) << "reading alone writes no state";

  ASSERT_EQ(Settings({"apply", Profile({{"gps", "disable"}, {"apn", "fleet"}})}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(state_));
  EXPECT_EQ(Dumped().at("gps"), "disable");
  EXPECT_EQ(Dumped().at("apn"), "fleet");
  EXPECT_EQ(Dumped(false).at("gps"), "enable") << "without the variable a board of its own";

  // The second apply finds the board as the first left it.
  EXPECT_NE(Settings({"apply", Profile({{"gps", "disable"}})}).out.find("No change"),
            std::string::npos);
}

TEST_F(SharedBoardTest, FileHoldsTheSettingsAndTheFlashCopySavedBySave) {
  ASSERT_EQ(Settings({"apply", Profile({{"wwan2", "disable"}}), "--save"}).status, 0);
  ASSERT_EQ(Settings({"apply", Profile({{"wwan1", "disable"}})}).status, 0);
  Json state;
  std::ifstream(state_) >> state;
  EXPECT_EQ(state.at("settings").at("wwan1Power"), 0);
  EXPECT_EQ(state.at("settings").at("wwan2Power"), 0);
  EXPECT_EQ(state.at("flash").at("wwan1Power"), 1) << "changed after the save";
  EXPECT_EQ(state.at("flash").at("wwan2Power"), 0);
  EXPECT_FALSE(std::filesystem::exists(state_ + ".tmp"));
}

TEST_F(SharedBoardTest, ConcurrentWritersLoseNoChange) {
  constexpr int kWriters = 8;
  std::vector<std::pair<pid_t, std::string>> running;
  for (int slot = 1; slot <= kWriters; ++slot) {
    const std::string key = "phone_number_0" + std::to_string(slot);
    const std::string profile = Profile({{key, "+4930" + std::to_string(slot)}});
    const std::string out = (dir_ / ("concurrent-" + std::to_string(slot))).string();
    running.emplace_back(Start({"apply", profile}, true, out), out);
  }
  for (const auto& [pid, out] : running) EXPECT_EQ(Finish(pid, out).status, 0);
  const Json settings = Dumped();
  for (int slot = 1; slot <= kWriters; ++slot) {
    EXPECT_EQ(settings.at("phone_number_0" + std::to_string(slot)), "+4930" + std::to_string(slot));
  }
}

TEST_F(SharedBoardTest, DamagedFileFailsEveryRunNamingItAndStaysAsItIs) {
  const std::string profile = Profile({{"apn", "mended"}});
  for (const std::string damaged :
       {"{ not json", R"({"settings": {"gps": "on"}, "flash": {}})", ""}) {
    std::ofstream(state_) << damaged;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"dump"}, {"diff", profile}, {"apply", profile}}) {
      const Run run = Settings(args);
      EXPECT_NE(run.status, 0) << args[0] << " on " << damaged;
      EXPECT_NE(run.err.find("state file " + state_ + ": refused"), std::string::npos) << run.err;
      std::stringstream kept;
      kept << std::ifstream(state_).rdbuf();
      EXPECT_EQ(kept.str(), damaged) << "never replaced by defaults";
    }
  }
}

TEST_F(SharedBoardTest, AChangeThatCannotBeSavedIsReportedAsAFailedCall) {
  ASSERT_EQ(Settings({"apply", Profile({{"gps", "disable"}, {"apn", "before"}})}).status, 0);
  const std::string profile = Profile({{"gps", "enable"}, {"apn", "after"}});
  const std::string out = (dir_ / "full-disk").string();
  pid_t pid = 0;
  {
    const files::FileSizeLimit fullDisk(512);  // the state file is larger
    pid = Start({"apply", profile, "--save"}, true, out);
  }
  const Run run = Finish(pid, out);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(run.out.find("Saved"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("state file " + state_ + ": cannot save"), std::string::npos) << run.err;
  const Json settings = Dumped();
  EXPECT_EQ(settings.at("gps"), "disable");
  EXPECT_EQ(settings.at("apn"), "before");
}

// Both change one setter's group (SetWWANControl takes wwan1, its wake-up and wwan2): each
// apply reads the group, changes its member and writes the whole group back.
TEST_F(SharedBoardTest, TwoAppliesAtOnceOnOneGroupLoseNoChange) {
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    const char* wanted = round % 2 == 0 ? "disable" : "enable";
    const std::string first = Profile({{"wwan1", wanted}});
    const std::string second = Profile({{"wwan2", wanted}});
    const std::string firstOut = (dir_ / "first").string();
    const std::string secondOut = (dir_ / "second").string();
    const pid_t firstPid = Start({"apply", first}, true, firstOut);
    const pid_t secondPid = Start({"apply", second}, true, secondOut);
    const Run firstRun = Finish(firstPid, firstOut);
    const Run secondRun = Finish(secondPid, secondOut);
    ASSERT_EQ(firstRun.status, 0) << "round " << round << "\n" << firstRun.err;
    ASSERT_EQ(secondRun.status, 0) << "round " << round << "\n" << secondRun.err;
    const Json settings = Dumped();
    ASSERT_EQ(settings.at("wwan1"), wanted) << "round " << round;
    ASSERT_EQ(settings.at("wwan2"), wanted) << "round " << round;
  }
}

TEST_F(SharedBoardTest, ApplyWaitsForTheBoardLockSayingSoWhileCheckAndDiffDoNot) {
  files::FileLock held = files::FileLock::Acquire(lock_, std::chrono::seconds(1));
  ASSERT_TRUE(held.Held()) << held.Reason();
  const std::string profile = Profile({{"gps", "disable"}});
  // Reading alone takes no lock.
  const Run diff = Settings({"diff", profile});
  EXPECT_EQ(diff.out, "gps: board enable, profile disable\n");
  EXPECT_EQ(diff.err, "");
  const Run check = Settings({"apply", profile, "--check"});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.err, "");

  const std::string out = (dir_ / "waiting").string();
  const pid_t pid = Start({"apply", profile}, true, out);
  const std::string notice =
      "kmr4150-settings: waiting for the board lock " + lock_ + ", held by another program\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Content(out + ".err") != notice && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Content(out + ".err"), notice);
  held.Release();
  const Run run = Finish(pid, out);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "gps: enable -> disable\nChanged 1 setting.\n");
  EXPECT_EQ(Dumped().at("gps"), "disable");
}

TEST_F(SharedBoardTest, BoardLockNotGrantedStopsApplyWithStatus4NamingTheLock) {
  std::filesystem::create_symlink(dir_ / "elsewhere.lock", lock_);
  const std::string profile = Profile({{"gps", "disable"}});
  const std::string reason =
      "cannot open the lock " + lock_ + ": it is a symbolic link; nothing written";
  const Run text = Settings({"apply", profile});
  EXPECT_EQ(text.status, 4);
  EXPECT_EQ(text.err, "kmr4150-settings: " + reason + "\n");
  const Run json = Settings({"apply", profile, "--json"});
  EXPECT_EQ(json.status, 4);
  const Json report = Json::parse(json.out);
  EXPECT_FALSE(report.at("changed"));
  EXPECT_EQ(report.at("failure"), (Json{{"message", reason}, {"already_written", Json::array()}}));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "elsewhere.lock"));
  EXPECT_EQ(Dumped().at("gps"), "enable");
}

}  // namespace
}  // namespace kmr4150::settings
