#pragma once

// The command-line updater against the simulated MCU on a vehicle of its own: a folder of
// trusted keys (made with the first key trusted), a state folder for the history and the record,
// and a journal the test reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "MinisignTestKey.h"
#include "ScratchFolder.h"
#include "SimulatedMcuFixture.h"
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

class VehicleUpdaterTest : public SimulatedMcuFixture {
 protected:
  // 2972 bytes past the application offset, not a multiple of 1024: two full KiB and a last piece
  // of 924 bytes.
  static constexpr std::size_t kImageSize = kApplicationOffset + 3 * 1024 - 100;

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
    environment.stateLockTimeout = stateLockTimeout_;
    environment.stateWrite = stateWrite_;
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

  // As `install -D -m 0644` places it, whatever the test's umask.
  void Trust(const MinisignTestKey& key, const std::string& name = "fleet.pub") {
    using std::filesystem::perms;
    std::filesystem::create_directory(keys_);
    std::filesystem::permissions(keys_, perms::owner_all | perms::group_read | perms::group_exec |
                                            perms::others_read | perms::others_exec);
    const std::string path = keys_ + "/" + name;
    files::ScratchFolder::Put(path, key.PublicKeyFile());
    std::filesystem::permissions(
        path, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  }

  // Compares from the application offset to the end of the image and ignores the flash on both
  // sides. The image must reach the offset and fit the flash, as std::equal checks neither.
  bool FlashHolds(const std::vector<std::uint8_t>& bytes) const {
    const std::vector<std::uint8_t> flash = mcu_.Flash();
    return std::equal(bytes.begin() + kApplicationOffset, bytes.end(),
                      flash.begin() + kApplicationOffset);
  }

  history::StateFolder State() const { return history::StateFolder(state_); }
  // The firmware record of the test's MCU (or another with this serial).
  history::RecordRead McuRecord(const std::string& serial = kSerial) const {
    return State().Record(serial);
  }
  std::string McuRecordPath(const std::string& serial = kSerial) const {
    return State().RecordPath(serial);
  }
  static constexpr const char* kSerial = "SIM-000001";  // the simulated MCU's

  // The results of the history's entries, oldest first.
  std::vector<std::string> HistoryResults() const {
    std::vector<std::string> results;
    for (const auto& entry : State().History().entries) results.push_back(entry.result);
    return results;
  }

  files::ScratchFolder folder_;
  const std::string keys_ = folder_ / "keys";
  const std::string state_ = folder_ / "state";
  // How the updater waits for the state folder's lock and writes its files.
  std::chrono::milliseconds stateLockTimeout_ = history::StateFolder::kLockTimeout;
  history::StateFolder::FileWriter stateWrite_;
  std::mutex journalMutex_;
  std::vector<std::vector<std::string>> journal_;
  TestClock clock_{std::chrono::milliseconds(2000)};
  std::unique_ptr<StopRequest> stop_ = std::make_unique<StopRequest>();
};

}  // namespace kmr4150::mcu::test
