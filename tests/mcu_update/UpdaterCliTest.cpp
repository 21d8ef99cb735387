// The command-line updater against the simulated MCU: exit status and message for each
// way an update can fail (and, around the finish, what it leaves in the vehicle's history and
// record), recovery through --retries, the refusals before the MCU is touched,
// --info, --quiet, --json, Ctrl+C, and the progress display.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "KMR4150_MCU_Update.h"
#include "ScratchFolder.h"
#include "SerialPort.h"
#include "SimulatedMcuFixture.h"
#include "TestClock.h"
#include "TestImage.h"
#include "mcu_sim/SimulatedMcu.h"
#include "mcu_update_cli/ExitStatus.h"
#include "mcu_update_cli/ProgressBar.h"
#include "mcu_update_cli/Sha256.h"
#include "mcu_update_cli/UpdateDriver.h"
#include "mcu_update_cli/UpdaterApp.h"
#include "stop_signals/StopRequest.h"
#include "update_history/StateFolder.h"

namespace kmr4150::mcu::test {
namespace {

using mcusim::Fault;
using mcusim::FaultKind;
using mcusim::McuCommand;
using mcusim::SimulatedMcu;
using mcusim::SimulatedMcuOptions;
using updater::UpdateStep;

constexpr std::size_t kBlock = 1024;
// The real answer time-out, so that no answered step is ever cut short; only the erase's
// 20 s wait is shortened.
constexpr int kLongestWaitMs = 2000;
constexpr std::size_t kImageSize =
    kApplicationOffset + 3 * kBlock - 100;  // three blocks, the last one short

struct RunResult {
  int exitCode;
  std::string out;
  std::string err;
};

class UpdaterCliTest : public SimulatedMcuFixture {
 protected:
  RunResult Run(std::vector<std::string> arguments, bool terminal = false) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const updater::UpdaterEnvironment environment{
        // A run without --device must not reach the built-in port, the board's real one.
        .defaultDevice = "/nonexistent/kmr4150-no-device-given",
        .clock = &clock_,
        .now =
            [this] {
              return std::chrono::steady_clock::time_point(
                  std::chrono::milliseconds(clock_.NowMs()));
            },
        // No trusted key, and the history in the test's own folder, out of the journal.
        .keyFolder = vehicle_ / "no-keys",
        .stateDirectoryVariable = vehicle_ / "state",
        .journal = [](std::span<const std::string>) {}};
    const int exitCode = updater::RunUpdater(argv, {out, err, terminal}, *stop_, environment);
    return {exitCode, out.str(), err.str()};
  }

  RunResult Update(const TestImage& image, unsigned retries = 0) {
    return Run({"--device", mcu_.DevicePath(), "--retries", std::to_string(retries), image.Path()});
  }

  bool FlashHolds(const TestImage& image) const {
    const std::vector<std::uint8_t> flash = mcu_.Flash();
    const std::vector<std::uint8_t>& bytes = image.Bytes();
    return std::equal(bytes.begin() + kApplicationOffset, bytes.end(),
                      flash.begin() + kApplicationOffset) &&
           std::equal(bytes.begin() + kInfoBlockOffset, bytes.begin() + kInfoBlockOffset + 16,
                      flash.begin() + kInfoBlockOffset);
  }

  files::ScratchFolder vehicle_;
  TestClock clock_{std::chrono::milliseconds(kLongestWaitMs)};
  std::unique_ptr<StopRequest> stop_ = std::make_unique<StopRequest>();
};

Fault Spoil(McuCommand command, FaultKind kind, unsigned first = 1, unsigned requests = 1) {
  Fault fault;
  fault.command = command;
  fault.kind = kind;
  fault.firstRequest = first;
  fault.requests = requests;
  fault.lateBy = std::chrono::milliseconds(kLongestWaitMs + 300);
  return fault;
}

TEST_F(UpdaterCliTest, UpdatesTheMcuAndShowsALinePerPhase) {
  const TestImage image(kImageSize);
  const RunResult result = Update(image);

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(FlashHolds(image));
  EXPECT_EQ(mcu_.Mode(), mcusim::McuMode::kApplication);
  EXPECT_EQ(result.out, "MCU firmware updated from " + image.Path() + "\n");
  // Standard error is not a terminal: a line per phase, nothing redrawn.
  EXPECT_EQ(result.err,
            "Loading image done\n"
            "kmr4150-mcu-update: warning: " +
                image.Path() + " is not signed and there is no key folder " +
                (vehicle_ / "no-keys") +
                ": it is flashed unchecked\n"
                "Checking image done\n"
                "Connecting done\n"
                "Entering update mode and erasing done\n"
                "Writing done: 3 blocks, 2972 bytes\n"
                "Verifying done: 3 blocks, 2972 bytes\n"
                "Finishing done\n"
                "Restarting the MCU done\n");
}

TEST_F(UpdaterCliTest, QuietPrintsNothingButFailures) {
  const TestImage image(kImageSize);
  const RunResult result = Run({"--quiet", "--device", mcu_.DevicePath(), image.Path()});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(FlashHolds(image));

  const RunResult failed = Run({"--quiet", "--device", "/nonexistent/tty", image.Path()});
  EXPECT_EQ(failed.exitCode, 4);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err,
            "kmr4150-mcu-update: cannot open /nonexistent/tty: No such file or directory\n");
}

TEST_F(UpdaterCliTest, RedrawsOneLinePerPassOnATerminal) {
  const TestImage image(kImageSize);
  const RunResult result = Run({"--device", mcu_.DevicePath(), image.Path()}, true);

  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::size_t start = result.err.find("Writing ...");
  const std::size_t end = result.err.find(" done\n", start);
  ASSERT_NE(end, std::string::npos) << result.err;
  const std::string writeLine = result.err.substr(start, end - start);
  EXPECT_EQ(writeLine.find('\n'), std::string::npos) << "the pass stays on one line";
  EXPECT_NE(writeLine.find("\rWriting 34% [######--------------] 1/3 blocks"), std::string::npos)
      << writeLine;
  EXPECT_NE(writeLine.find("\rWriting 100% [####################] 3/3 blocks"), std::string::npos)
      << writeLine;
}

// Ctrl+C during the write pass: the block in flight completes, the link is closed and the
// report gives the MCU's state; running the update again completes it.
TEST_F(UpdaterCliTest, AnInterruptionStopsAfterTheBlockInFlight) {
  int waitsAfterErase = -1;
  clock_.OnAnswerWait([&](std::uint32_t timeoutMs) {
    if (timeoutMs == 20000) {
      waitsAfterErase = 0;
    } else if (waitsAfterErase >= 0 && ++waitsAfterErase == 2) {
      stop_->Request(SIGINT);  // as the second block goes out
    }
  });
  const TestImage image(kImageSize);
  const RunResult result = Update(image);
  EXPECT_EQ(result.exitCode, 130);
  EXPECT_NE(result.err.find("kmr4150-mcu-update: interrupted, the link is closed: the MCU is in "
                            "update mode with its flash erased and 2 of 3 blocks written; it has "
                            "no complete firmware. Run the update again to finish it; it starts "
                            "over from the erase.\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(mcu_.RequestsSeen(McuCommand::kWriteFlash), 2u);
  EXPECT_EQ(mcu_.Mode(), mcusim::McuMode::kUpdate);
  EXPECT_NE(mcu::SerialPort::Open(mcu_.DevicePath()), nullptr) << "the port is still held";

  clock_.OnAnswerWait(nullptr);
  stop_ = std::make_unique<StopRequest>();
  const RunResult again = Update(image);
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(FlashHolds(image));
  // As --help and the message say: no resume, the second run erases and writes every block.
  EXPECT_EQ(mcu_.RequestsSeen(McuCommand::kEraseFlash), 2u);
  EXPECT_EQ(mcu_.RequestsSeen(McuCommand::kWriteFlash), 2u + 3u + 1u);
}

// A stop at any moment before the erase: no erase goes out, the flash keeps the old firmware,
// and the report gives the MCU's state, as it answers when asked.
TEST_F(UpdaterCliTest, AStopBeforeTheEraseKeepsTheFirmware) {
  struct Moment {
    const char* name;
    unsigned answerWait;  // the stop comes during this answer wait, counted from 1
    const char* state;
    unsigned switches;
    unsigned authorisations;
  };
  // The answer waits: four queries after connecting (mode, device information, device text,
  // finish state), then the step's mode query, switch, (pause), mode query,
  // device information, device text and authorisation.
  const Moment moments[] = {
      {"the queries after connecting", 1, "untouched", 0, 0},
      {"the step's first mode query", 5, "unchanged", 0, 0},
      {"the switch, before its pause", 6, "update_mode", 1, 0},
      {"the device information", 8, "update_mode", 1, 0},
      {"the authorisation", 10, "update_mode", 1, 1},
  };
  const TestImage old(kImageSize, 7);
  const TestImage image(kImageSize, 8);
  for (const Moment& moment : moments) {
    SimulatedMcu mcu(QuickMcu());
    mcu.LoadFlash(old.Bytes());
    mcu.Start();
    stop_ = std::make_unique<StopRequest>();
    TestClock clock{std::chrono::milliseconds(kLongestWaitMs)};
    unsigned waits = 0;
    clock.OnAnswerWait([&](std::uint32_t) {
      if (++waits == moment.answerWait) stop_->Request(SIGINT);
    });
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<const char*> arguments{"--device", mcu.DevicePath().c_str(), "--json",
                                             image.Path().c_str()};
    const int exitCode = updater::RunUpdater(arguments, {out, err, false}, *stop_,
                                             {.defaultDevice = std::nullopt,
                                              .clock = &clock,
                                              .keyFolder = vehicle_ / "no-keys",
                                              .stateDirectoryVariable = vehicle_ / "state",
                                              .journal = [](std::span<const std::string>) {}});

    EXPECT_EQ(exitCode, 130) << moment.name << ": " << err.str();
    EXPECT_EQ(mcu.RequestsSeen(McuCommand::kEraseFlash), 0u) << moment.name;
    EXPECT_EQ(mcu.RequestsSeen(McuCommand::kEnterUpdateMode), moment.switches) << moment.name;
    EXPECT_EQ(mcu.RequestsSeen(McuCommand::kAuthoriseUpdate), moment.authorisations) << moment.name;
    EXPECT_EQ(mcu.Flash(), [&] {
      std::vector<std::uint8_t> flash(128 * 1024, 0xFF);
      std::copy(old.Bytes().begin(), old.Bytes().end(), flash.begin());
      return flash;
    }()) << moment.name;
    // A stop before the mode switch's pause ends is not slept through.
    const std::vector<std::uint32_t> sleeps = clock.LongSleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 5000u), moment.answerWait > 6 ? 1 : 0)
        << moment.name;
    nlohmann::json report;
    ASSERT_NO_THROW(report = nlohmann::json::parse(out.str())) << moment.name << out.str();
    EXPECT_EQ(report["result"]["name"], "interrupted") << moment.name;
    EXPECT_EQ(report["mcu_state"]["state"], moment.state) << moment.name;
    EXPECT_EQ(report["mcu_after"]["mode"],
              std::string(moment.switches == 0 ? "application" : "update mode"))
        << moment.name;
    if (moment.switches > 0) {
      EXPECT_NE(err.str().find("interrupted, the link is closed: the MCU is in update mode with "
                               "its flash unchanged. Its firmware is as it was: "
                               "kmr4150-mcu-update --restart brings it back to its application"),
                std::string::npos)
          << moment.name << ": " << err.str();
    }
    mcu.Stop();
  }
}

// Once the last block is verified the firmware is complete: a stop then is held back, the finish
// and the restart carried out, and the status, the report and the history say that it came.
TEST_F(UpdaterCliTest, AStopFromTheFinishOnIsHeldBackUntilTheMcuIsRestarted) {
  const struct {
    const char* phase;
    McuCommand after;  // the stop comes at the first answer wait once the MCU has seen it
  } moments[] = {{"finish", McuCommand::kFinishUpdate}, {"restart", McuCommand::kReboot}};
  const TestImage image(kImageSize);
  const history::StateFolder state(vehicle_ / "state");
  for (const auto& moment : moments) {
    SCOPED_TRACE(moment.phase);
    stop_ = std::make_unique<StopRequest>();
    const unsigned before = mcu_.RequestsSeen(moment.after);
    clock_.OnAnswerWait([&](std::uint32_t) {
      if (mcu_.RequestsSeen(moment.after) > before) stop_->Request(SIGTERM);
    });
    const RunResult result = Run({"--device", mcu_.DevicePath(), "--json", image.Path()});
    clock_.OnAnswerWait(nullptr);

    EXPECT_EQ(result.exitCode, 143) << result.err;
    EXPECT_TRUE(FlashHolds(image));
    EXPECT_EQ(mcu_.Mode(), mcusim::McuMode::kApplication);
    const std::string said = "SIGTERM came during the " + std::string(moment.phase) +
                             " and was held back until the MCU was restarted";
    EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
    const nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["stop_held_back"], moment.phase);
    EXPECT_EQ(report["result"]["name"], "terminated");
    EXPECT_EQ(report["mcu_state"]["state"], "updated");
    const history::HistoryEntry last = state.History().entries.back();
    EXPECT_EQ(last.result, "terminated");
    EXPECT_EQ(last.fields["stop_held_back"], moment.phase);
    // The update is complete and recorded as such.
    const history::RecordRead record = state.Record("SIM-000001");
    ASSERT_TRUE(record.record.lastUpdate);
    EXPECT_EQ(record.record.lastUpdate->sha256, updater::Sha256Hex(image.Bytes()));
    EXPECT_FALSE(record.record.flashChangedSince);
  }
}

// A stop during the erase lets the erase end and stops before the first block: the report
// shows the write as interrupted.
TEST_F(UpdaterCliTest, AStopDuringTheEraseShowsTheWriteInterrupted) {
  clock_.OnAnswerWait([this](std::uint32_t timeoutMs) {
    if (timeoutMs == 20000) stop_->Request(SIGINT);
  });
  const TestImage image(kImageSize);
  const RunResult result = Run({"--device", mcu_.DevicePath(), "--json", image.Path()});
  EXPECT_EQ(result.exitCode, 130) << result.err;
  const nlohmann::json phases = nlohmann::json::parse(result.out)["phases"];
  ASSERT_GE(phases.size(), 2u);
  EXPECT_EQ(phases[phases.size() - 2]["phase"], "enter_update_mode_and_erase");
  EXPECT_EQ(phases[phases.size() - 2]["result"], "done");
  EXPECT_EQ(phases.back()["phase"], "write");
  EXPECT_EQ(phases.back()["result"], "interrupted");
  EXPECT_EQ(mcu_.RequestsSeen(McuCommand::kWriteFlash), 0u);
}

// --restart brings an MCU left in update mode back to its application when its firmware is
// complete, and says so when it is not.
TEST_F(UpdaterCliTest, RestartBringsBackAnMcuWhoseFirmwareIsComplete) {
  struct Case {
    bool finished;
    int exitCode;
    const char* mode;
    const char* message;
  };
  for (const Case& c : {Case{true, 0, "application", " restarted and runs its application"},
                        Case{false, 9, "update mode",
                             " restarted and stays in update mode: its firmware is not complete; "
                             "run the update"}}) {
    SimulatedMcuOptions options = QuickMcu();
    options.mcu.initialMode = mcusim::McuMode::kUpdate;
    options.mcu.initiallyFinished = c.finished;
    SimulatedMcu mcu(options);
    mcu.Start();
    const RunResult result = Run({"--device", mcu.DevicePath(), "--json", "--restart"});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(mcu.Reboots(), 1u);
    const auto report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["command"], "restart");
    EXPECT_EQ(report["mcu"]["mode"], c.mode);
    EXPECT_EQ(report["result"]["message"], "the MCU on " + mcu.DevicePath() + c.message);
    EXPECT_EQ(mcu.RequestsSeen(McuCommand::kEraseFlash), 0u);
    mcu.Stop();
  }
}

// A read-back answer that comes after its time-out is taken by the retry, and the answer to
// the retry is skipped by the next block instead of being taken for it.
TEST_F(UpdaterCliTest, OneLateReadBackAnswerCostsOneRetry) {
  mcu_.AddFault(Spoil(McuCommand::kReadFlash, FaultKind::kLateAnswer));
  const TestImage image(kImageSize);
  const RunResult result =
      Run({"--device", mcu_.DevicePath(), "--retries", "2", "--json", image.Path()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const auto report = nlohmann::json::parse(result.out);
  EXPECT_EQ(report["retries"], 1);
  EXPECT_EQ(report["blocks"]["verified"], 3);
  EXPECT_TRUE(FlashHolds(image));
}

// The file is renamed over while the update runs: what was loaded is flashed and reported.
TEST_F(UpdaterCliTest, TheImageLoadedIsTheImageFlashedAndReported) {
  const TestImage image(kImageSize, 9);
  const TestImage other(kImageSize + 2000, 10);
  bool renamed = false;
  clock_.OnAnswerWait([&](std::uint32_t timeoutMs) {
    if (timeoutMs == 20000 && !renamed) {
      renamed = std::rename(other.Path().c_str(), image.Path().c_str()) == 0;
    }
  });
  const RunResult result = Run({"--device", mcu_.DevicePath(), "--json", image.Path()});
  clock_.OnAnswerWait(nullptr);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const auto report = nlohmann::json::parse(result.out);
  EXPECT_EQ(report["image"]["sha256"], updater::Sha256Hex(image.Bytes()));
  EXPECT_EQ(report["image"]["size"], kImageSize);
  EXPECT_EQ(report["blocks"]["total"], 3);
  EXPECT_TRUE(FlashHolds(image));
  EXPECT_NE(result.err.find("kmr4150-mcu-update: note: " + image.Path() +
                            " changed on disk while it was in use; the image as loaded at the "
                            "start (SHA-256 " +
                            report["image"]["sha256"].get<std::string>() +
                            ") is the one used and reported\n"),
            std::string::npos)
      << result.err;
}

// A stop while --info waits for an MCU that never answers ends the wait at once.
TEST_F(UpdaterCliTest, InfoStopsAtOnceOnCtrlC) {
  mcu_.AddFault(Spoil(McuCommand::kQueryMode, FaultKind::kDropAnswer));
  clock_.OnAnswerWait([&](std::uint32_t) { stop_->Request(SIGINT); });
  const auto started = std::chrono::steady_clock::now();
  const RunResult result = Run({"--device", mcu_.DevicePath(), "--json", "--info"});
  const auto took = std::chrono::steady_clock::now() - started;
  clock_.OnAnswerWait(nullptr);
  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_LT(took, std::chrono::milliseconds(kLongestWaitMs)) << "the wait was not cut short";
  const auto report = nlohmann::json::parse(result.out);
  EXPECT_EQ(report["result"]["name"], "interrupted");
  EXPECT_NE(result.err.find("interrupted before the MCU on " + mcu_.DevicePath() +
                            " had answered; nothing on it was changed"),
            std::string::npos)
      << result.err;
}

TEST_F(UpdaterCliTest, InfoPrintsWhatTheMcuSaysAndChangesNothing) {
  const RunResult result = Run({"--device", mcu_.DevicePath(), "--info"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Device: " + mcu_.DevicePath() +
                            "\n"
                            "Mode: application (0)\n"
                            "Device information: KMR4150 | \\xFF\\xFF\\xFF\\xFF\\xFF\\xFF"
                            "\\xFF\\xFF | simulated MCU | SIM-000001 | application\n"
                            "Device text: KMR4150 MCU (sim\n"
                            "Finish state: 0\n");
  for (const McuCommand command :
       {McuCommand::kEnterUpdateMode, McuCommand::kAuthoriseUpdate, McuCommand::kEraseFlash,
        McuCommand::kWriteFlash, McuCommand::kFinishUpdate, McuCommand::kReboot}) {
    EXPECT_EQ(mcu_.RequestsSeen(command), 0u) << mcusim::NameOf(command);
  }
  EXPECT_NE(mcu::SerialPort::Open(mcu_.DevicePath()), nullptr) << "the port is still held";
}

TEST_F(UpdaterCliTest, InfoSaysWhenTheMcuDoesNotAnswer) {
  mcu_.AddFault(Spoil(McuCommand::kQueryMode, FaultKind::kDropAnswer, 1, 2));
  const RunResult result = Run({"--device", mcu_.DevicePath(), "--info"});
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_EQ(result.err,
            "kmr4150-mcu-update: the MCU on " + mcu_.DevicePath() + " does not answer\n");

  const RunResult json = Run({"--device", mcu_.DevicePath(), "--json", "--info"});
  EXPECT_EQ(json.exitCode, 4);
  const auto report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report["mcu"]["answered"], false);
  EXPECT_EQ(report["mcu"]["code"], -4);
  EXPECT_EQ(report["mcu"].contains("mode"), false);
}

TEST_F(UpdaterCliTest, NamesTheDeviceItCannotOpenAndWhy) {
  const TestImage image(kImageSize);
  const RunResult missing = Run({"--device", "/nonexistent/tty", image.Path()});
  EXPECT_EQ(missing.exitCode, 4);
  EXPECT_NE(missing.err.find(
                "kmr4150-mcu-update: cannot open /nonexistent/tty: No such file or directory\n"),
            std::string::npos)
      << missing.err;

  const auto holder = mcu::SerialPort::Open(mcu_.DevicePath());
  ASSERT_NE(holder, nullptr);
  for (const bool info : {false, true}) {
    const RunResult busy = info ? Run({"--device", mcu_.DevicePath(), "--info"})
                                : Run({"--device", mcu_.DevicePath(), image.Path()});
    EXPECT_EQ(busy.exitCode, 4);
    EXPECT_NE(busy.err.find("kmr4150-mcu-update: cannot open " + mcu_.DevicePath() +
                            ": Device or resource busy (another program holds the port)\n"),
              std::string::npos)
        << busy.err;
  }
  EXPECT_EQ(mcu_.WireTraffic().bytesReceived, 0u);
}

// What an attempt does to the record of an earlier verified update (of another image).
enum class EarlierRecord {
  kReplaced,  // the update finished: the record now says what this attempt wrote
  kMarked,    // the flash may have changed unfinished: the record stays, marked by this attempt
};

struct FaultRun {
  const char* name;
  // Requests counted from the first after connecting, when the updater asks the MCU's mode,
  // device information, device text and finish state once.
  std::vector<Fault> faults;
  unsigned retries;
  int exitCode;
  // Expected in the standard error stream on failure, in the standard output on success.
  const char* message;
  // The MCU's state as the attempt's line in the history gives it, and what became of the
  // record; null where the row does not look at the vehicle's records.
  const char* mcuState = nullptr;
  EarlierRecord record = EarlierRecord::kReplaced;
};

void PrintTo(const FaultRun& run, std::ostream* out) { *out << run.name; }

const FaultRun kFaultRuns[] = {
    {"DroppedBlockAnswerRetried",
     {Spoil(McuCommand::kWriteFlash, FaultKind::kDropAnswer, 2)},
     1,
     0,
     "Writing: block 1 failed (code -23), retry 1"},
    {"DroppedBlockAnswersBeyondRetries",
     {Spoil(McuCommand::kWriteFlash, FaultKind::kDropAnswer, 2, 2)},
     1,
     6,
     "Writing failed: the MCU did not accept a block (block 1 at 0x08010400) (code -23)"},
    {"LateBlockAnswerRetried",
     {Spoil(McuCommand::kWriteFlash, FaultKind::kLateAnswer)},
     1,
     0,
     "Writing: block 0 failed (code -23), retry 1"},
    {"ShortBlockAnswerRetried",
     {Spoil(McuCommand::kWriteFlash, FaultKind::kWrongLength, 3)},
     2,
     0,
     "Writing: block 2 failed (code -23), retry 1"},
    {"FlippedReadBackRetried",
     {Spoil(McuCommand::kReadFlash, FaultKind::kFlipBit, 2)},
     2,
     0,
     "Verifying: block 1 failed (code -25), retry 1"},
    {"FlippedReadBackWithoutRetries",
     {Spoil(McuCommand::kReadFlash, FaultKind::kFlipBit)},
     0,
     7,
     "Verifying failed: a block could not be read back from the MCU (block 0 at 0x08010000) (code "
     "-25)"},
    {"NoiseBeforeEveryAnswer",
     {Spoil(McuCommand::kQueryMode, FaultKind::kNoiseBefore, 1, 9),
      Spoil(McuCommand::kWriteFlash, FaultKind::kNoiseBefore, 1, 9),
      Spoil(McuCommand::kReadFlash, FaultKind::kNoiseBefore, 1, 9)},
     0,
     0,
     "MCU firmware updated"},
    {"LateModeAnswer",
     {Spoil(McuCommand::kQueryMode, FaultKind::kLateAnswer, 2)},
     3,
     5,
     "Entering update mode and erasing failed: the MCU does not answer the mode query (code -1)"},
    {"DroppedSwitchAnswer",
     {Spoil(McuCommand::kEnterUpdateMode, FaultKind::kDropAnswer)},
     0,
     5,
     "the MCU's answer to the switch to update mode never came (code -21): the MCU may have "
     "switched to update mode; its flash is unchanged."},
    {"ShortAuthorisationAnswer",
     {Spoil(McuCommand::kAuthoriseUpdate, FaultKind::kWrongLength)},
     0,
     5,
     "the MCU refused the update authorisation (code -23)"},
    // No answer is no refusal: the message says which it was.
    {"DroppedAuthorisationAnswer",
     {Spoil(McuCommand::kAuthoriseUpdate, FaultKind::kDropAnswer)},
     0,
     5,
     "Entering update mode and erasing failed: the MCU's answer to the update authorisation was "
     "lost (code -23): the MCU is in update mode with its flash unchanged."},
    {"DroppedEraseAnswer",
     {Spoil(McuCommand::kEraseFlash, FaultKind::kDropAnswer)},
     0,
     5,
     "the MCU did not confirm the flash erase (code -22)"},
    {"DroppedInformationBlockAnswer",
     {Spoil(McuCommand::kWriteFlash, FaultKind::kDropAnswer, 4)},
     0,
     8,
     "Finishing failed: the MCU's answer to the information block was lost (code -3)",
     "verified",
     EarlierRecord::kMarked},
    // A damaged answer is a lost one: the MCU may have finished.
    {"FlippedFinishAnswer",
     {Spoil(McuCommand::kFinishUpdate, FaultKind::kFlipBit)},
     0,
     8,
     "the MCU's answer to the finish command was lost (code -1): the MCU is in update mode with "
     "the new firmware written and verified; it may have finished the update",
     "maybe_finished",
     EarlierRecord::kMarked},
    {"RefusedFinishCommand",
     {Spoil(McuCommand::kFinishUpdate, FaultKind::kWrongLength)},
     0,
     8,
     "the MCU did not accept the finish command (code -1): the MCU is in update mode with the "
     "new firmware written and verified; the update is not finished.",
     "verified",
     EarlierRecord::kMarked},
    {"ShortFinishStateAnswersAskedAgain",
     {Spoil(McuCommand::kQueryFinishState, FaultKind::kWrongLength, 2, 2)},
     0,
     8,
     "the MCU did not report its finish state (code -2): the update is finished (the MCU "
     "accepted the finish command) but its finish state could not be read",
     "finished",
     EarlierRecord::kReplaced},
    {"ShortRestartAnswer",
     {Spoil(McuCommand::kReboot, FaultKind::kWrongLength)},
     0,
     9,
     "Restarting the MCU failed: the MCU did not accept the restart (code 0): the update is "
     "finished but the MCU was not restarted. The MCU runs the new firmware once it restarts: "
     "kmr4150-mcu-update --restart restarts it.",
     "finished",
     EarlierRecord::kReplaced},
    // The MCU restarted and lost its answer: asked, it runs the new image, so the update worked.
    {"DroppedRestartAnswer",
     {Spoil(McuCommand::kReboot, FaultKind::kDropAnswer)},
     0,
     0,
     "MCU firmware updated from IMAGE (the answer to the restart was lost; asked afterwards, the "
     "MCU runs its application with the new image's version)\n",
     "updated",
     EarlierRecord::kReplaced},
    {"DroppedRestartAnswerAndTheModeQueryAfterIt",
     {Spoil(McuCommand::kReboot, FaultKind::kDropAnswer),
      Spoil(McuCommand::kQueryMode, FaultKind::kDropAnswer, 4)},
     0,
     9,
     "Restarting the MCU failed: the MCU's answer to the restart was lost and it did not show "
     "afterwards that it runs the new firmware (code 0): the update is finished; the MCU was "
     "told to restart but its answer never came, so it may run the new firmware already.",
     "maybe_restarted",
     EarlierRecord::kReplaced},
    {"DroppedFinishStateAnswerAskedAgain",
     {Spoil(McuCommand::kQueryFinishState, FaultKind::kDropAnswer, 2)},
     0,
     0,
     "MCU firmware updated from IMAGE (the MCU's first answer to the finish-state query did not "
     "come or could not be read; asked again, it reports finish state 1)\n",
     "updated",
     EarlierRecord::kReplaced},
    // The MCU finished, then vanished: the update is finished, whatever the line says.
    {"HangUpAfterTheFinish",
     {Spoil(McuCommand::kQueryFinishState, FaultKind::kHangUp, 2)},
     0,
     10,
     "Finishing failed: the serial line hung up (Input/output error): the update is finished "
     "(the MCU accepted the finish command) but its finish state could not be read and the MCU "
     "was not restarted.",
     "finished",
     EarlierRecord::kReplaced},
    {"HangUpAtTheFinishCommand",
     {Spoil(McuCommand::kFinishUpdate, FaultKind::kHangUp)},
     0,
     10,
     "it may have finished the update, but its answer to the finish command never came.",
     "maybe_finished",
     EarlierRecord::kMarked},
    // The restart went out and the MCU vanished unanswered: its update was finished all the same.
    {"HangUpAtTheRestart",
     {Spoil(McuCommand::kReboot, FaultKind::kHangUp)},
     0,
     10,
     "Restarting the MCU failed: the serial line hung up (Input/output error): the update is "
     "finished; the MCU was told to restart but its answer never came, so it may run the new "
     "firmware already. Ask it with kmr4150-mcu-update --info",
     "maybe_restarted",
     EarlierRecord::kReplaced},
    // The MCU vanishes: no retry helps, the message names the hang-up, not a refused block.
    {"HangUpWhileWriting",
     {Spoil(McuCommand::kWriteFlash, FaultKind::kHangUp, 2)},
     3,
     10,
     "kmr4150-mcu-update: Writing failed: the serial line hung up (Input/output error): the MCU "
     "is in update mode with its flash erased and 1 of 3 blocks written; it has no complete "
     "firmware. Run the update again to finish it; it starts over from the erase.\n"},
    {"HangUpAtTheSwitch",
     {Spoil(McuCommand::kEnterUpdateMode, FaultKind::kHangUp)},
     0,
     10,
     "kmr4150-mcu-update: Entering update mode and erasing failed: the serial line hung up "
     "(Input/output error): the MCU may have switched to update mode; its flash is unchanged. "
     "Run the update again to finish it; it starts over from the erase.\n"},
    {"HangUpWhileVerifying",
     {Spoil(McuCommand::kReadFlash, FaultKind::kHangUp, 3)},
     0,
     10,
     "Verifying failed: the serial line hung up (Input/output error): the MCU is in update mode "
     "with the new firmware written and 2 of 3 blocks verified; the update is not finished."},
};

class UpdaterFaultTest : public UpdaterCliTest, public ::testing::WithParamInterface<FaultRun> {};

TEST_P(UpdaterFaultTest, ExitsWithTheStepsStatusOrRecoversWithRetries) {
  const FaultRun& param = GetParam();
  for (const Fault& fault : param.faults) mcu_.AddFault(fault);
  const TestImage image(kImageSize);
  // The vehicle's record of an earlier verified update, of another image: whether the attempt
  // replaces or marks it shows whether it counted as finished.
  const history::StateFolder state(vehicle_ / "state");
  history::FirmwareRecord earlier;
  earlier.time = 1000;
  earlier.device = mcu_.DevicePath();
  earlier.sha256 = updater::Sha256Hex(std::vector<std::uint8_t>(kImageSize, 0x5A));
  earlier.size = kImageSize;
  earlier.version = "V1";
  const std::string serial = "SIM-000001";  // the simulated MCU's
  if (param.mcuState != nullptr) {
    std::filesystem::create_directories(state.Path());
    files::ScratchFolder::Put(state.RecordPath(serial),
                              history::RecordText({.serial = serial, .lastUpdate = earlier}));
  }
  const RunResult result = Update(image, param.retries);

  EXPECT_EQ(result.exitCode, param.exitCode) << result.out << result.err;
  const std::string report = result.err + result.out;
  std::string message = param.message;
  if (const std::size_t at = message.find("IMAGE"); at != std::string::npos) {
    message.replace(at, 5, image.Path());
  }
  EXPECT_NE(report.find(message), std::string::npos) << report;
  if (param.exitCode == 0) {
    EXPECT_TRUE(FlashHolds(image));
  }
  if (param.exitCode == updater::kExitLineHungUp) {
    EXPECT_EQ(report.find("retry"), std::string::npos) << "retried on a dead line: " << report;
  }
  if (param.mcuState == nullptr) return;

  const history::HistoryRead history = state.History();
  ASSERT_EQ(history.entries.size(), 1u) << history.reason;
  const history::HistoryEntry& line = history.entries.front();
  EXPECT_EQ(line.status, param.exitCode);
  EXPECT_EQ(line.result,
            updater::ExitStatusOf(static_cast<updater::ExitCode>(param.exitCode)).name);
  EXPECT_EQ(line.fields["mcu_state"], param.mcuState);
  const history::RecordRead record = state.Record(serial);
  ASSERT_EQ(record.status, history::RecordRead::Status::kRead) << record.reason;
  ASSERT_TRUE(record.record.lastUpdate);
  const history::FirmwareRecord& last = *record.record.lastUpdate;
  if (param.record == EarlierRecord::kReplaced) {
    EXPECT_EQ(last.sha256, updater::Sha256Hex(image.Bytes()));
    EXPECT_EQ(last.time, line.time);
    EXPECT_FALSE(record.record.flashChangedSince);
  } else {
    EXPECT_EQ(last.sha256, earlier.sha256);
    EXPECT_EQ(last.time, earlier.time);
    ASSERT_TRUE(record.record.flashChangedSince);
    EXPECT_EQ(record.record.flashChangedSince->result, line.result);
    // Marked as the attempt began, before its erase.
    EXPECT_LE(record.record.flashChangedSince->time, line.time);
    EXPECT_EQ(record.record.flashChangedSince->imageSha256, updater::Sha256Hex(image.Bytes()));
  }
}

INSTANTIATE_TEST_SUITE_P(EachFailure, UpdaterFaultTest, ::testing::ValuesIn(kFaultRuns),
                         [](const auto& test) { return std::string(test.param.name); });

struct UsageRun {
  const char* name;
  std::vector<std::string> arguments;
  int exitCode;
  const char* message;
};

void PrintTo(const UsageRun& run, std::ostream* out) { *out << run.name; }

class UpdaterUsageTest : public UpdaterCliTest, public ::testing::WithParamInterface<UsageRun> {};

// Failures found before any byte reaches the MCU.
TEST_P(UpdaterUsageTest, ExitsWithItsStatusWithoutTouchingTheMcu) {
  const UsageRun& param = GetParam();
  const TestImage emptyImage(0);
  const TestImage largeImage(128 * 1024 + 1, 1);
  const TestImage beyondDefaultFlash(512 * 1024 + 1, 2);
  const auto placeholder = [&](std::string text) {
    const std::vector<std::pair<std::string, std::string>> names{
        {"SIM", mcu_.DevicePath()},
        {"EMPTY", emptyImage.Path()},
        {"LARGE", largeImage.Path()},
        {"BEYOND", beyondDefaultFlash.Path()},
        {"DIRECTORY", ::testing::TempDir()}};
    for (const auto& [name, value] : names) {
      for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name)) {
        text.replace(at, name.size(), value);
      }
    }
    return text;
  };
  std::vector<std::string> arguments;
  for (const std::string& argument : param.arguments) arguments.push_back(placeholder(argument));
  const RunResult result = Run(arguments);

  EXPECT_EQ(result.exitCode, param.exitCode);
  EXPECT_NE(result.err.find(placeholder(param.message)), std::string::npos) << result.err;
  EXPECT_EQ(mcu_.WireTraffic().bytesReceived, 0u);
}

const UsageRun kUsageRuns[] = {
    {"NoImage", {"--device", "SIM"}, 2, "no image given"},
    {"RestartWithAnImage", {"--restart", "image.bin"}, 2, "--restart takes no image"},
    {"BadRetryCount", {"--retries", "many", "image.bin"}, 2, "--retries needs a number"},
    {"BadFlashSize", {"--flash-size", "1000", "image.bin"}, 2, "--flash-size needs a number"},
    {"FlashSizeBeyondAnyMcu",
     {"--flash-size", "16777217", "image.bin"},
     2,
     "--flash-size needs a number of bytes from 65536 to 16777216"},
    {"UnknownOption", {"--fast", "image.bin"}, 2, "unknown option --fast"},
    {"EmptySignaturePath", {"--signature", "", "image.bin"}, 2, "--signature needs a path"},
    {"EmptyPublicKeyPath", {"--public-key", "", "image.bin"}, 2, "--public-key needs a path"},
    {"EmptyKeyFolder", {"--key-dir", "", "image.bin"}, 2, "--key-dir needs a path"},
    {"EmptyStateFolder", {"--state-dir", "", "image.bin"}, 2, "--state-dir needs a path"},
    {"HistoryWithAnImage", {"--history", "image.bin"}, 2, "--history takes no image"},
    {"MissingPublicKey",
     {"--device", "SIM", "--public-key", "/nonexistent/fleet.pub", "LARGE"},
     24,
     "cannot use the public key /nonexistent/fleet.pub: No such file or directory; the MCU was "
     "not touched"},
    {"MissingNamedSignature",
     {"--device", "SIM", "--signature", "/nonexistent/fw.minisig", "LARGE"},
     21,
     "cannot read the signature /nonexistent/fw.minisig: No such file or directory"},
    {"MissingImage",
     {"--device", "SIM", "/nonexistent/image.bin"},
     3,
     "kmr4150-mcu-update: cannot open /nonexistent/image.bin: No such file or directory\n"},
    {"EmptyImage", {"--device", "SIM", "EMPTY"}, 3, "kmr4150-mcu-update: EMPTY is empty\n"},
    {"DirectoryAsImage",
     {"--device", "SIM", "DIRECTORY"},
     3,
     "kmr4150-mcu-update: cannot load DIRECTORY: not a regular file\n"},
    {"ImageLargerThanTheFlash",
     {"--device", "SIM", "--flash-size", "131072", "LARGE"},
     3,
     "kmr4150-mcu-update: LARGE is 131073 bytes, more than the MCU's flash of 131072 bytes; the "
     "MCU was not touched\n"},
    {"ImageLargerThanTheDefaultFlash",
     {"--device", "SIM", "BEYOND"},
     3,
     "BEYOND is 524289 bytes, more than the MCU's flash of 524288 bytes"},
};

INSTANTIATE_TEST_SUITE_P(BeforeTheMcu, UpdaterUsageTest, ::testing::ValuesIn(kUsageRuns),
                         [](const auto& test) { return std::string(test.param.name); });

// --info with an image: whether the MCU already runs it, from the version text the MCU reports
// for its firmware and the update recorded on the vehicle; an update in between makes the answer
// yes.
TEST_F(UpdaterCliTest, InfoSaysWhetherTheMcuRunsAnImage) {
  const TestImage image(kImageSize, 4);
  const TestImage other(kImageSize, 5);
  const auto runs = [&](const TestImage& candidate) {
    const RunResult result = Run({"--device", mcu_.DevicePath(), "--info", candidate.Path()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::size_t at = result.out.find("Runs the image: ");
    EXPECT_NE(at, std::string::npos) << result.out;
    return result.out.substr(at, result.out.find(" (", at) - at);
  };
  EXPECT_EQ(runs(image), "Runs the image: no");
  ASSERT_EQ(Update(image).exitCode, 0);
  EXPECT_EQ(runs(image), "Runs the image: yes");
  EXPECT_EQ(runs(other), "Runs the image: no");

  const RunResult json = Run({"--device", mcu_.DevicePath(), "--json", "--info", image.Path()});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  const auto report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report["command"], "info");
  EXPECT_EQ(report["runs_image"], "yes");
  EXPECT_EQ(report["mcu"]["firmware_version"], report["image"]["version"]);
  EXPECT_EQ(report["result"]["status"], 0);
  // Nothing but queries went to the MCU for --info.
  EXPECT_EQ(mcu_.RequestsSeen(McuCommand::kEraseFlash), 1u);
}

// The JSON report of a whole update: standard output holds the document alone, progress stays
// on standard error.
TEST_F(UpdaterCliTest, JsonReportsAnUpdateThatWorked) {
  const TestImage image(kImageSize);
  const RunResult result = Run({"--device", mcu_.DevicePath(), "--json", image.Path()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("Writing done: 3 blocks"), std::string::npos) << result.err;
  const auto report = nlohmann::json::parse(result.out);

  EXPECT_EQ(report["format"], "kmr4150-mcu-update 1");
  EXPECT_EQ(report["device"], mcu_.DevicePath());
  EXPECT_EQ(report["image"]["sha256"], updater::Sha256Hex(image.Bytes()));
  EXPECT_EQ(report["image"]["size"], kImageSize);
  // The simulated MCU's flash starts erased: its version text is eight 0xFF bytes.
  std::string erased;
  for (int i = 0; i < 8; ++i) erased += "\\xFF";
  EXPECT_EQ(report["mcu_before"]["answered"], true);
  EXPECT_EQ(report["mcu_after"]["answered"], true);
  EXPECT_EQ(report["mcu_before"]["firmware_version"], erased);
  EXPECT_NE(report["image"]["version"], erased);
  EXPECT_EQ(report["mcu_after"]["firmware_version"], report["image"]["version"]);
  EXPECT_EQ(report["mcu_after"]["mode"], "application");
  EXPECT_EQ(report["mcu_after"]["finish_state"], 1);

  std::vector<std::string> phases;
  for (const auto& phase : report["phases"]) {
    EXPECT_EQ(phase["result"], "done");
    phases.push_back(phase["phase"]);
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"load_image", "check_image", "connect",
                                              "enter_update_mode_and_erase", "write", "verify",
                                              "finish", "restart"}));
  // The test clock only moves with the sequence's fixed pauses: 5 s after the switch, 200 ms
  // after the erase.
  EXPECT_EQ(report["phases"][3]["duration_ms"], 5200);
  EXPECT_EQ(report["blocks"],
            nlohmann::json::parse(R"({"total": 3, "written": 3, "verified": 3})"));
  EXPECT_EQ(report["retries"], 0);
  EXPECT_EQ(report["result"]["status"], 0);
  EXPECT_EQ(report["result"]["name"], "updated");
  EXPECT_EQ(report["mcu_state"]["state"], "updated");
}

struct JsonRun {
  const char* name;
  std::vector<std::string> arguments;  // before the device and the image
  std::vector<Fault> faults;
  bool onTheDevice;  // --device is the simulated MCU's, else a missing one
  int exitCode;
  const char* statusName;
  const char* mcuState;                   // null: the report has none (a refused command line)
  std::vector<std::string> phaseResults;  // of each phase started, in order
  unsigned blocksWritten;
  unsigned blocksVerified;
  unsigned retries;
};

void PrintTo(const JsonRun& run, std::ostream* out) { *out << run.name; }

class UpdaterJsonTest : public UpdaterCliTest, public ::testing::WithParamInterface<JsonRun> {};

// Every failing status gives one document too, which gives the MCU's state.
TEST_P(UpdaterJsonTest, ReportsEveryOutcome) {
  const JsonRun& param = GetParam();
  for (const Fault& fault : param.faults) mcu_.AddFault(fault);
  int waitsAfterErase = -1;
  if (param.exitCode == updater::kExitInterrupted) {
    clock_.OnAnswerWait([&](std::uint32_t timeoutMs) {
      if (timeoutMs == 20000) {
        waitsAfterErase = 0;
      } else if (waitsAfterErase >= 0 && ++waitsAfterErase == 2) {
        stop_->Request(SIGINT);
      }
    });
  }
  const TestImage image(param.exitCode == updater::kExitBadImage ? 0 : kImageSize);
  std::vector<std::string> arguments = param.arguments;
  arguments.insert(arguments.end(),
                   {"--json", "--device",
                    param.onTheDevice ? mcu_.DevicePath() : "/nonexistent/tty", image.Path()});
  const RunResult result = Run(arguments);
  clock_.OnAnswerWait(nullptr);

  EXPECT_EQ(result.exitCode, param.exitCode) << result.err;
  nlohmann::json report;
  ASSERT_NO_THROW(report = nlohmann::json::parse(result.out)) << result.out;
  EXPECT_EQ(report["result"]["status"], param.exitCode);
  EXPECT_EQ(report["result"]["name"], std::string(param.statusName));
  // The message is the one on standard error.
  EXPECT_NE(result.err.find(report["result"]["message"].get<std::string>()), std::string::npos)
      << result.err;
  if (param.mcuState == nullptr) {
    EXPECT_EQ(report["command"], nullptr);
    return;
  }
  EXPECT_EQ(report["mcu_state"]["state"], std::string(param.mcuState));
  std::vector<std::string> phaseResults;
  for (const auto& phase : report["phases"]) phaseResults.push_back(phase["result"]);
  EXPECT_EQ(phaseResults, param.phaseResults);
  EXPECT_EQ(report["blocks"]["written"], param.blocksWritten);
  EXPECT_EQ(report["blocks"]["verified"], param.blocksVerified);
  EXPECT_EQ(report["retries"], param.retries);
}

// `done` phases done, then one that ended with `last`.
std::vector<std::string> DoneThen(std::size_t done, const char* last) {
  std::vector<std::string> results(done, "done");
  results.emplace_back(last);
  return results;
}

const JsonRun kJsonRuns[] = {
    {"BadArguments", {"--retries", "many"}, {}, true, 2, "bad_arguments", nullptr, {}, 0, 0, 0},
    {"ImageRefused", {}, {}, true, 3, "image_refused", "untouched", DoneThen(0, "failed"), 0, 0, 0},
    {"NoConnection",
     {},
     {},
     false,
     4,
     "no_connection",
     "untouched",
     DoneThen(2, "failed"),
     0,
     0,
     0},
    {"EraseFailed",
     {},
     {Spoil(McuCommand::kEraseFlash, FaultKind::kDropAnswer)},
     true,
     5,
     "erase_failed",
     "maybe_erased",
     DoneThen(3, "failed"),
     0,
     0,
     0},
    {"WriteFailed",
     {"--retries", "1"},
     {Spoil(McuCommand::kWriteFlash, FaultKind::kDropAnswer, 2, 2)},
     true,
     6,
     "write_failed",
     "partly_written",
     DoneThen(4, "failed"),
     1,
     0,
     1},
    {"VerifyFailed",
     {},
     {Spoil(McuCommand::kReadFlash, FaultKind::kFlipBit, 2)},
     true,
     7,
     "verify_failed",
     "written",
     DoneThen(5, "failed"),
     3,
     1,
     0},
    {"FinishFailed",
     {},
     {Spoil(McuCommand::kFinishUpdate, FaultKind::kWrongLength)},
     true,
     8,
     "finish_failed",
     "verified",
     DoneThen(6, "failed"),
     3,
     3,
     0},
    {"FinishAnswerLost",
     {},
     {Spoil(McuCommand::kFinishUpdate, FaultKind::kDropAnswer)},
     true,
     8,
     "finish_failed",
     "maybe_finished",
     DoneThen(6, "failed"),
     3,
     3,
     0},
    {"RestartFailed",
     {},
     {Spoil(McuCommand::kReboot, FaultKind::kWrongLength)},
     true,
     9,
     "restart_failed",
     "finished",
     DoneThen(7, "failed"),
     3,
     3,
     0},
    // Its mode queries: after connecting, two for the switch, and the one after the restart.
    {"RestartAnswerLost",
     {},
     {Spoil(McuCommand::kReboot, FaultKind::kDropAnswer),
      Spoil(McuCommand::kQueryMode, FaultKind::kDropAnswer, 4)},
     true,
     9,
     "restart_failed",
     "maybe_restarted",
     DoneThen(7, "failed"),
     3,
     3,
     0},
    {"LineHungUp",
     {"--retries", "2"},
     {Spoil(McuCommand::kWriteFlash, FaultKind::kHangUp, 3)},
     true,
     10,
     "line_hung_up",
     "partly_written",
     DoneThen(4, "failed"),
     2,
     0,
     0},
    {"Interrupted",
     {},
     {},
     true,
     130,
     "interrupted",
     "partly_written",
     DoneThen(4, "interrupted"),
     2,
     0,
     0},
};

INSTANTIATE_TEST_SUITE_P(EachStatus, UpdaterJsonTest, ::testing::ValuesIn(kJsonRuns),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ProgressBarTest, ShowsRateAndTimeLeftFromTheBytesMovedSoFar) {
  updater::PassProgress progress;
  progress.percent = 50;
  progress.blocksDone = 2;
  progress.blocksTotal = 4;
  progress.bytesDone = 2048;
  progress.bytesTotal = 4096;
  EXPECT_EQ(updater::ProgressBar::FormatPass(progress, 2.0),
            "50% [##########----------] 2/4 blocks  1.0 KiB/s  0:02 left");
  EXPECT_EQ(updater::ProgressBar::FormatPass(progress, 0.0),
            "50% [##########----------] 2/4 blocks");
}

}  // namespace
}  // namespace kmr4150::mcu::test
