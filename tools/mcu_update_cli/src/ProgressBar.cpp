#include "mcu_update_cli/ProgressBar.h"

#include <algorithm>
#include <cstdio>

namespace kmr4150::updater {
namespace {

constexpr int kBarWidth = 20;

std::string FormatRate(double bytesPerSecond) {
  char text[32];
  if (bytesPerSecond >= 1024.0) {
    std::snprintf(text, sizeof text, "%.1f KiB/s", bytesPerSecond / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.0f B/s", bytesPerSecond);
  }
  return text;
}

std::string FormatDuration(double seconds) {
  const long whole = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, bool redrawInPlace,
                         std::function<Clock::time_point()> now)
    : out_(out), redrawInPlace_(redrawInPlace), now_(std::move(now)) {}

std::string ProgressBar::FormatPass(const PassProgress& progress, double secondsElapsed) {
  const int percent = std::clamp(progress.percent, 0, 100);
  const int filled = percent * kBarWidth / 100;
  std::string line =
      std::to_string(percent) + "% [" + std::string(static_cast<std::size_t>(filled), '#') +
      std::string(static_cast<std::size_t>(kBarWidth - filled), '-') + "] " +
      std::to_string(progress.blocksDone) + "/" + std::to_string(progress.blocksTotal) + " blocks";
  if (secondsElapsed <= 0.0 || progress.bytesDone == 0) return line;
  const double rate = static_cast<double>(progress.bytesDone) / secondsElapsed;
  const double left =
      static_cast<double>(progress.bytesTotal - std::min(progress.bytesDone, progress.bytesTotal)) /
      rate;
  return line + "  " + FormatRate(rate) + "  " + FormatDuration(left) + " left";
}

void ProgressBar::StepStarted(UpdateStep step) {
  stepStart_ = now_();
  lastPass_ = PassProgress{};
  if (!redrawInPlace_) return;
  out_ << Describe(step) << " ..." << std::flush;
  lineOpen_ = true;
}

void ProgressBar::PassProgressed(UpdateStep step, const PassProgress& progress) {
  lastPass_ = progress;
  if (!redrawInPlace_) return;
  const double elapsed = std::chrono::duration<double>(now_() - stepStart_).count();
  // Clears what is left of a longer earlier line.
  out_ << '\r' << Describe(step) << " " << FormatPass(progress, elapsed) << "\x1b[K" << std::flush;
  lineOpen_ = true;
}

void ProgressBar::BlockRetried(UpdateStep step, std::uint32_t block, int attempt, int code) {
  if (lineOpen_) out_ << '\n';
  lineOpen_ = false;
  out_ << Describe(step) << ": block " << block << " failed (code " << code << "), retry "
       << attempt << '\n'
       << std::flush;
}

void ProgressBar::StepFinished(UpdateStep step) {
  if (redrawInPlace_ && lineOpen_) {
    out_ << " done\n" << std::flush;
  } else if (step == UpdateStep::kWrite || step == UpdateStep::kVerify) {
    out_ << Describe(step) << " done: " << lastPass_.blocksDone << " blocks, "
         << lastPass_.bytesDone << " bytes\n"
         << std::flush;
  } else {
    out_ << Describe(step) << " done\n" << std::flush;
  }
  lineOpen_ = false;
}

void ProgressBar::StepFailed(UpdateStep) {
  if (lineOpen_) out_ << '\n' << std::flush;
  lineOpen_ = false;
}

}  // namespace kmr4150::updater
