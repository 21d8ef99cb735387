#pragma once

// The command-line updater against the simulated MCU on a vehicle of its own: a folder of
// trusted keys, a state folder for the history and the record, and a journal the test reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "MinisignTestKey.h"
#include "ScratchFolder.h"
#include "TestClock.h"
#include "TestImage.h"
#include "mcu_sim/SimulatedMcu.h"
#include "mcu_update_cli/UpdaterApp.h"
#include "stop_signals/StopRequest.h"
#include "update_history/StateFolder.h"

namespace kmr4150::mcu::test {

struct UpdaterRun {
  int exitCode;
  std::string out;
  std::string err;
  nlohmann::json Json() const { return nlohmann::json::parse(out); }
};

class VehicleUpdaterTest : public ::testing::Test {
 protected:
  static constexpr std::size_t kImageSize = kApplicationOffset + 3 * 1024 - 100;

  static mcusim::SimulatedMcuOptions QuickMcu() {
    mcusim::SimulatedMcuOptions options;
    options.mcu.eraseDuration = std::chrono::milliseconds(20);
    options.mcu.flashSize = 128 * 1024;
    return options;
  }

  void SetUp() override {
    std::filesystem::create_directory(keys_);
    mcu_.Start();
  }

  void TearDown() override {
    mcu_.Stop();
    EXPECT_EQ(mcu_.Failure(), "");
  }

  UpdaterRun Run(std::vector<std::string> arguments, mcusim::SimulatedMcu* mcu = nullptr) {
    arguments.insert(arguments.begin(), {"--device", (mcu ? mcu : &mcu_)->DevicePath()});
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out;
    std::ostringstream err;
    updater::UpdaterEnvironment environment;
    environment.defaultDevice = "/nonexistent/kmr4150-no-device-given";
    environment.clock = &clock_;
    environment.keyFolder = keys_;
    environment.stateDirectoryVariable = state_;
    environment.journal = [this](std::span<const std::string> fields) {
      const std::lock_guard lock(journalMutex_);
      journal_.emplace_back(fields.begin(), fields.end());
    };
    const int exitCode = updater::RunUpdater(argv, {out, err, false}, *stop_, environment);
    return {exitCode, out.str(), err.str()};
  }

  // The image's file in the test's folder.
  std::string PutImage(const std::vector<std::uint8_t>& bytes, const std::string& name = "fw.bin") {
    const std::string path = folder_ / name;
    files::ScratchFolder::Put(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }

  void Trust(const MinisignTestKey& key, const std::string& name = "fleet.pub") {
    files::ScratchFolder::Put(keys_ + "/" + name, key.PublicKeyFile());
  }

  bool FlashHolds(const std::vector<std::uint8_t>& bytes) const {
    const std::vector<std::uint8_t> flash = mcu_.Flash();
    return std::equal(bytes.begin() + kApplicationOffset, bytes.end(),
                      flash.begin() + kApplicationOffset);
  }

  history::StateFolder State() const { return history::StateFolder(state_); }

  // The results of the history's entries, oldest first.
  std::vector<std::string> HistoryResults() const {
    std::vector<std::string> results;
    for (const auto& entry : State().History().entries) results.push_back(entry.result);
    return results;
  }

  files::ScratchFolder folder_;
  const std::string keys_ = folder_ / "keys";
  const std::string state_ = folder_ / "state";
  std::mutex journalMutex_;
  std::vector<std::vector<std::string>> journal_;
  TestClock clock_{std::chrono::milliseconds(2000)};
  std::unique_ptr<StopRequest> stop_ = std::make_unique<StopRequest>();
  mcusim::SimulatedMcu mcu_{QuickMcu()};
};

}  // namespace kmr4150::mcu::test
