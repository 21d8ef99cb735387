// A whole update of a 448 KiB image against the simulated MCU paced at 115200 baud, set
// against the least time the line allows: every byte both ways at ten bits a byte, plus the
// fixed pauses of the sequence (5 s after the mode switch, 200 ms after the erase). The
// simulated erase takes no time, so everything above the floor is the host's own overhead.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "UpdateLibrary.h"
#include "files/FileReplace.h"
#include "mcu_sim/LinePacer.h"
#include "mcu_sim/SimulatedMcu.h"

namespace {

constexpr std::size_t kImageSize = 448 * 1024;
constexpr double kFixedPausesSeconds = 5.0 + 0.2;
constexpr double kGoalRatio = 1.01;

bool Run(const char* step, int result) {
  if (result == 1) return true;
  std::fprintf(stderr, "%s failed with %d\n", step, result);
  return false;
}

}  // namespace

int main() {
  using namespace kmr4150::mcusim;
  SimulatedMcuOptions options;
  options.paceAtLineRate = true;
  options.mcu.eraseDuration = std::chrono::milliseconds(0);
  SimulatedMcu mcu(options);
  mcu.Start();
  kmr4150::mcu::UpdateLibrary library({.devicePath = mcu.DevicePath()});

  std::vector<std::uint8_t> image(kImageSize);
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : image) {
    state = state * 1103515245U + 12345U;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  const std::filesystem::path imagePath =
      std::filesystem::temp_directory_path() / "kmr_mcu_update_wire_bench.bin";
  kmr4150::files::WriteFile(imagePath, {reinterpret_cast<const char*>(image.data()), image.size()});

  char version[9] = {};
  if (!Run("connect", library.Connect()) ||
      !Run("load", library.LoadBinFile(imagePath.c_str(), version, sizeof version))) {
    return 1;
  }
  std::printf("image %zu bytes (%zu application blocks), line paced at 115200 baud\n", kImageSize,
              (kImageSize - 0x10000) / 1024);
  const SimulatedMcu::WireCounters before = mcu.WireTraffic();
  const auto start = std::chrono::steady_clock::now();
  int percent = 0;
  bool ok = Run("enter update mode and erase", library.EnterUpdateModeAndEraseFlash()) &&
            Run("start", library.Start());
  while (ok && library.IsUpdateFinish(&percent) == 0) ok = Run("write", library.DoUpdate());
  ok = ok && Run("check start", library.CheckStart());
  while (ok && library.IsCheckFinish(&percent) == 0) ok = Run("verify", library.DoCheck());
  ok = ok && Run("finish", library.Finish()) && Run("reboot", library.Reboot());
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  library.Disconnect();
  std::filesystem::remove(imagePath);
  if (!ok) return 1;

  const SimulatedMcu::WireCounters after = mcu.WireTraffic();
  const std::uint64_t wireBytes =
      after.bytesReceived - before.bytesReceived + after.bytesSent - before.bytesSent;
  const double floor =
      std::chrono::duration<double>(LinePacer::TimeOf(wireBytes)).count() + kFixedPausesSeconds;
  std::printf("bytes on the line, both ways: %llu\n", static_cast<unsigned long long>(wireBytes));
  std::printf("wire-time floor: %.3f s (line %.3f s + fixed pauses %.1f s)\n", floor,
              floor - kFixedPausesSeconds, kFixedPausesSeconds);
  std::printf("update and verify took: %.3f s\n", elapsed);
  std::printf("ratio to floor: %.4f (goal: at most %.2f) %s\n", elapsed / floor, kGoalRatio,
              elapsed / floor <= kGoalRatio ? "met" : "NOT met");
  return 0;
}
