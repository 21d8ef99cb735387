// kmr4150-mcu-update --verify's read-back of a 448 KiB image against the simulated MCU paced at
// 115200 baud, set against the least time the line allows: every byte both ways at ten bits a
// byte. Printed twice: for the read-back pass alone (its reads and answers), and for the whole
// road (the queries, the mode switch with its fixed 5 s pause, the reads and the restart).

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "UpdateLibrary.h"
#include "mcu_sim/LinePacer.h"
#include "mcu_sim/SimulatedMcu.h"
#include "mcu_update_cli/FlashReadBack.h"

namespace {

using kmr4150::mcusim::LinePacer;
using kmr4150::mcusim::SimulatedMcu;
using kmr4150::updater::PassProgress;
using kmr4150::updater::UpdateStep;

constexpr std::size_t kImageSize = 448 * 1024;
constexpr double kModeSwitchPauseSeconds = 5.0;
constexpr double kGoalRatio = 1.01;

// When the read-back pass began and ended, with the line's byte counts then.
class PassClock final : public kmr4150::updater::ProgressSink {
 public:
  struct Mark {
    std::chrono::steady_clock::time_point at;
    std::uint64_t wireBytes = 0;
  };

  explicit PassClock(const SimulatedMcu& mcu) : mcu_(mcu) {}

  void StepStarted(UpdateStep step) override {
    if (step == UpdateStep::kVerify) start = Now();
  }
  void StepFinished(UpdateStep step) override {
    if (step == UpdateStep::kVerify) end = Now();
  }
  void PassProgressed(UpdateStep, const PassProgress&) override {}
  void BlockRetried(UpdateStep, std::uint32_t, int, int) override {}
  void StepFailed(UpdateStep) override {}

  Mark Now() const {
    const SimulatedMcu::WireCounters wire = mcu_.WireTraffic();
    return {std::chrono::steady_clock::now(), wire.bytesReceived + wire.bytesSent};
  }

  std::optional<Mark> start;
  std::optional<Mark> end;

 private:
  const SimulatedMcu& mcu_;
};

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

void PrintRatio(const char* what, double elapsed, double floor) {
  std::printf("%s: %.3f s against a floor of %.3f s, ratio %.4f (goal: at most %.2f) %s\n", what,
              elapsed, floor, elapsed / floor, kGoalRatio,
              elapsed / floor <= kGoalRatio ? "met" : "NOT met");
}

}  // namespace

int main() {
  std::vector<std::uint8_t> image(kImageSize);
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : image) {
    state = state * 1103515245U + 12345U;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  kmr4150::mcusim::SimulatedMcuOptions options;
  options.paceAtLineRate = true;
  options.mcu.initiallyFinished = true;  // it runs a finished update of the image
  SimulatedMcu mcu(options);
  mcu.LoadFlash(image);
  mcu.Start();
  kmr4150::mcu::UpdateLibrary library({.devicePath = mcu.DevicePath()});
  if (library.LoadImage(image, nullptr, 0) != 1) {
    std::fprintf(stderr, "the image could not be loaded\n");
    return 1;
  }
  std::printf("image %zu bytes (%zu application blocks), line paced at 115200 baud\n", kImageSize,
              (kImageSize - 0x10000) / 1024);

  PassClock clock(mcu);
  kmr4150::StopRequest stop;
  const PassClock::Mark before = clock.Now();
  const kmr4150::updater::ReadBackOutcome outcome =
      kmr4150::updater::ReadBackFlash(library, kImageSize, 0, clock, stop);
  const PassClock::Mark after = clock.Now();
  if (!outcome.Matches() || !clock.start || !clock.end) {
    std::fprintf(stderr, "the read-back did not match (%u of %u blocks compared, code %d)\n",
                 outcome.blocksCompared, outcome.blocksTotal, outcome.readCode);
    return 1;
  }
  const std::uint64_t passBytes = clock.end->wireBytes - clock.start->wireBytes;
  std::printf("bytes on the line, both ways: %llu in the read-back pass, %llu in all\n",
              static_cast<unsigned long long>(passBytes),
              static_cast<unsigned long long>(after.wireBytes - before.wireBytes));
  PrintRatio("read-back pass", Seconds(clock.end->at - clock.start->at),
             Seconds(LinePacer::TimeOf(passBytes)));
  PrintRatio(
      "whole --verify road (with the 5 s mode-switch pause)", Seconds(after.at - before.at),
      Seconds(LinePacer::TimeOf(after.wireBytes - before.wireBytes)) + kModeSwitchPauseSeconds);
  return 0;
}
