// kmr4150-settings run in the test's process on a simulated board fresh from power-on, with a
// folder of its own for profiles, outputs and the board lock.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BoardLock.h"
#include "ConnectedBoard.h"
#include "KMR4150SimControl.h"
#include "settings_cli/Profile.h"
#include "settings_cli/SettingsApp.h"

namespace kmr4150::settings::test {

class SettingsAppTest : public ConnectedBoard {
 protected:
  void SetUp() override {
    ConnectedBoard::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("kmr4150-settings-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ::setenv(kBoardLockVariable, (dir_ / "board.lock").c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ConnectedBoard::TearDown();
  }

  struct Run {
    int status;
    std::string out;
    std::string err;
  };
  static Run Command(const std::vector<std::string>& args) {
    const StopRequest none;
    return Command(args, none);
  }
  static Run Command(const std::vector<std::string>& args, const StopRequest& stop) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunSettingsApp(args, out, err, stop);
    return {status, out.str(), err.str()};
  }

  std::string WriteFile(const std::string& name, const std::string& content) const {
    const auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::string Profile(const Json& settings) const {
    return WriteFile("profile.json", Json{{"settings", settings}}.dump());
  }

  // The settings section of a dump of the board as it is now.
  static Json DumpedSettings() {
    const Run run = Command({"dump"});
    EXPECT_EQ(run.status, kExitDone) << run.err;
    return Json::parse(run.out).at("settings");
  }

  static std::vector<std::string> SetterCalls() {
    std::vector<std::string> calls;
    for (const auto& entry : sim::Journal()) {
      if (entry.function.starts_with("Set")) calls.push_back(entry.function);
    }
    return calls;
  }

  std::filesystem::path dir_;
};

}  // namespace kmr4150::settings::test
