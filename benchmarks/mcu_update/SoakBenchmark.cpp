// 100 complete updates through the exported functions (on a library of its own) against the
// simulated MCU, each with answers spoiled at random by every kind of fault the simulator has
// but the hang-up, after which it serves nothing more. A failed block is tried again, and a
// failed update is run again from the start. Counts the updates that ended with the flash
// equal to the image, and the verify passes that succeeded although the flash differed from
// the image (false verifies).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Clock.h"
#include "ManualResetEvent.h"
#include "UpdateLibrary.h"
#include "files/FileReplace.h"
#include "mcu_sim/SimulatedMcu.h"

namespace {

using namespace kmr4150;

constexpr int kUpdates = 100;
constexpr int kAttempts = 8;
constexpr int kBlockRetries = 5;
constexpr int kFaultsPerUpdate = 6;
constexpr auto kLongestWait = std::chrono::milliseconds(200);

// The fixed pauses pass at once and an answer that does not come is given up quickly; a late
// answer comes after the sender gave up.
class SoakClock final : public mcu::Clock {
 public:
  std::uint32_t NowMs() override { return mcu::SteadyClock().NowMs(); }
  void Sleep(std::uint32_t ms) override {
    if (ms <= 1) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  bool WaitFor(mcu::ManualResetEvent& event, std::uint32_t timeoutMs) override {
    return event.WaitFor(std::min(std::chrono::milliseconds(timeoutMs), kLongestWait));
  }
};

bool Repeat(int tries, const auto& step) {
  for (int i = 0; i < tries; ++i) {
    if (step() == 1) return true;
  }
  return false;
}

// One attempt at a whole update; `falseVerify` is set when the verify pass succeeded although
// the flash does not hold the image.
bool UpdateOnce(mcu::UpdateLibrary& library, mcusim::SimulatedMcu& mcu, const std::string& path,
                const std::vector<std::uint8_t>& image, bool& falseVerify) {
  char version[9] = {};
  int percent = 0;
  const auto flashHolds = [&] {
    const std::vector<std::uint8_t> flash = mcu.Flash();
    return std::equal(image.begin() + mcu::kApplicationOffset, image.end(),
                      flash.begin() + mcu::kApplicationOffset);
  };
  bool ok = library.Connect() == 1 &&
            library.LoadBinFile(path.c_str(), version, sizeof version) == 1 &&
            library.EnterUpdateModeAndEraseFlash() == 1 && library.Start() == 1;
  while (ok && library.IsUpdateFinish(&percent) == 0) {
    ok = Repeat(kBlockRetries, [&] { return library.DoUpdate(); });
  }
  ok = ok && library.CheckStart() == 1;
  while (ok && library.IsCheckFinish(&percent) == 0) {
    ok = Repeat(kBlockRetries, [&] { return library.DoCheck(); });
  }
  if (ok && !flashHolds()) falseVerify = true;
  ok = ok && library.Finish() == 1 && library.Reboot() == 1;
  library.Disconnect();
  return ok;
}

}  // namespace

int main() {
  SoakClock clock;
  mcusim::SimulatedMcuOptions options;
  options.mcu.eraseDuration = std::chrono::milliseconds(0);
  mcusim::SimulatedMcu mcu(options);
  mcu.Start();
  mcu::UpdateLibrary library({.devicePath = mcu.DevicePath(), .clock = &clock});
  const std::string path =
      (std::filesystem::temp_directory_path() / "kmr_mcu_soak_bench.bin").string();

  std::mt19937 random(4150);
  const std::vector<mcusim::FaultKind> kinds{
      mcusim::FaultKind::kDropAnswer, mcusim::FaultKind::kFlipBit, mcusim::FaultKind::kNoiseBefore,
      mcusim::FaultKind::kLateAnswer, mcusim::FaultKind::kWrongLength};
  int flashEqual = 0;
  int falseVerifies = 0;
  int attemptsTotal = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int update = 0; update < kUpdates; ++update) {
    std::vector<std::uint8_t> image(mcu::kApplicationOffset +
                                    mcu::kBlockLength * (8 + random() % 24) + random() % 1024);
    for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(random());
    files::WriteFile(path, {reinterpret_cast<const char*>(image.data()), image.size()});
    for (int i = 0; i < kFaultsPerUpdate; ++i) {
      mcusim::Fault fault;
      // Block commands more often than the rest, as they are most of the traffic.
      const unsigned pick = random() % 16;
      fault.command = static_cast<mcusim::McuCommand>(
          pick < 11 ? pick : (pick % 2 == 0 ? 8 : 3));  // write flash, read flash
      fault.kind = kinds[static_cast<std::size_t>(i) % kinds.size()];
      fault.firstRequest = mcu.RequestsSeen(fault.command) + 1 + random() % 8;
      fault.lateBy = kLongestWait + std::chrono::milliseconds(100);
      mcu.AddFault(fault);
    }
    bool falseVerify = false;
    int attempts = 0;
    while (attempts < kAttempts && !UpdateOnce(library, mcu, path, image, falseVerify)) ++attempts;
    attemptsTotal += attempts + 1;
    if (falseVerify) ++falseVerifies;
    const std::vector<std::uint8_t> flash = mcu.Flash();
    if (std::equal(image.begin() + mcu::kApplicationOffset, image.end(),
                   flash.begin() + mcu::kApplicationOffset) &&
        std::equal(image.begin() + mcu::kInfoBlockOffset,
                   image.begin() + mcu::kInfoBlockOffset + mcu::kInfoBlockLength,
                   flash.begin() + mcu::kInfoBlockOffset)) {
      ++flashEqual;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(path);

  std::printf(
      "%d updates, %d faults each (drop, flip, noise, late, wrong length), %.1f s, "
      "%d attempts in all\n",
      kUpdates, kFaultsPerUpdate, seconds, attemptsTotal);
  std::printf("flash equal to the image: %d of %d (goal: %d) %s\n", flashEqual, kUpdates, kUpdates,
              flashEqual == kUpdates ? "met" : "NOT met");
  std::printf("false verifies: %d (goal: 0) %s\n", falseVerifies,
              falseVerifies == 0 ? "met" : "NOT met");
  return 0;
}
