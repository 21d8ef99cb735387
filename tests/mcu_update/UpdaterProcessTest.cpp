// kmr4150-mcu-update as a process against kmr4150-mcu-sim on a pseudo-terminal: what signals,
// a closed or full standard output and a restart of the simulator do to the flash file, the
// exit status and the report. Real time where only the real processes show the fault; each
// case stays short (the simulator starts in update mode or erases in 20 ms where it can).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "TestImage.h"

namespace kmr4150::mcu::test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kBlock = 1024;
constexpr std::size_t kFlashSize = 128 * 1024;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The exit status a wait status stands for, as a shell reports it.
int ExitStatus(std::optional<int> status) {
  if (!status) return -1;
  if (WIFEXITED(*status)) return WEXITSTATUS(*status);
  return WIFSIGNALED(*status) ? 128 + WTERMSIG(*status) : -1;
}

// The simulated MCU as a program, on a flash file of the test's own.
class SimProcess {
 public:
  SimProcess(const std::filesystem::path& flashFile, std::vector<std::string> options)
      : process_([&] {
          std::vector<std::string> arguments{KMR4150_MCU_SIM_PATH, "--flash-size",
                                             std::to_string(kFlashSize), "--erase-ms", "20"};
          arguments.insert(arguments.end(), options.begin(), options.end());
          arguments.push_back(flashFile.string());
          return arguments;
        }()),
        device_(process_.FirstLine(10s)) {}

  const std::string& Device() const { return device_; }

  // Stops it as a user does; it writes its flash file on the way out.
  void Stop() {
    process_.Signal(SIGTERM);
    EXPECT_EQ(ExitStatus(process_.Wait(10s)), 0) << process_.Err();
  }

 private:
  ChildProcess process_;
  std::string device_;
};

// The update history of the test under way, in a folder of its own.
std::filesystem::path StateFolder() {
  return std::filesystem::path(::testing::TempDir()) /
         (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".state");
}

std::vector<std::string> Updater(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {KMR4150_MCU_UPDATE_PATH, "--state-dir", StateFolder()});
  return arguments;
}

// The results of the attempts in the history, oldest first.
std::vector<std::string> HistoryResults() {
  std::ifstream in(StateFolder() / "mcu-update-history.jsonl");
  std::vector<std::string> results;
  for (std::string line; std::getline(in, line);) {
    results.push_back(nlohmann::json::parse(line)["result"]);
  }
  return results;
}

// The report on standard output must be exactly one JSON document.
nlohmann::json OneDocument(const std::string& out) {
  nlohmann::json report;
  EXPECT_NO_THROW(report = nlohmann::json::parse(out)) << "not one JSON document: " << out;
  return report;
}

class UpdaterProcessTest : public ::testing::Test {
 protected:
  std::filesystem::path Scratch(const std::string& name) const {
    return std::filesystem::path(::testing::TempDir()) /
           (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
            name);
  }
};

struct StopMoment {
  const char* name;
  int signal;
  const char* after;  // the progress line on standard error that the stop waits for
  std::chrono::milliseconds delay;
};

// A stop at any moment before the erase leaves the flash file holding the old firmware, gives
// the signal's status and one report, and comes at once, also in the mode switch's 5 s pause.
TEST_F(UpdaterProcessTest, AStopBeforeTheEraseLeavesTheFlashFileAsItWas) {
  const TestImage old(kApplicationOffset + 5 * kBlock, 1);
  const TestImage image(kApplicationOffset + 5 * kBlock, 2);
  const StopMoment moments[] = {
      {"SIGINT once the image is loaded", SIGINT, "Loading image done\n", 0ms},
      {"SIGINT once connected", SIGINT, "Connecting done\n", 0ms},
      {"SIGTERM at 1 s, in the pause", SIGTERM, "Connecting done\n", 1000ms},
      {"SIGHUP at 3 s, in the pause", SIGHUP, "Connecting done\n", 3000ms},
  };
  std::filesystem::remove_all(StateFolder());
  std::vector<std::string> results;
  for (const StopMoment& moment : moments) {
    SCOPED_TRACE(moment.name);
    const std::filesystem::path flash = Scratch("flash.bin");
    WriteBytes(flash, old.Bytes());  // a raw image: the MCU runs it
    SimProcess sim(flash, {});
    ASSERT_FALSE(sim.Device().empty());
    ChildProcess updater(Updater({"--json", "--device", sim.Device(), image.Path()}));
    ASSERT_TRUE(updater.ErrHolds(moment.after, 10s)) << updater.Err();
    std::this_thread::sleep_for(moment.delay);
    const auto stoppedAt = std::chrono::steady_clock::now();
    updater.Signal(moment.signal);
    const std::optional<int> status = updater.Wait(10s);
    const auto took = std::chrono::steady_clock::now() - stoppedAt;

    EXPECT_EQ(ExitStatus(status), 128 + moment.signal) << updater.Err();
    // At once: the mode query that gives the MCU's state, not the rest of the pause.
    EXPECT_LT(took, 2500ms);
    const nlohmann::json report = OneDocument(updater.Out());
    EXPECT_EQ(report["result"]["status"], 128 + moment.signal);
    EXPECT_EQ(report["blocks"]["written"], 0);
    const std::string state = report["mcu_state"]["state"];
    EXPECT_TRUE(state == "untouched" || state == "unchanged" || state == "update_mode") << state;
    // Its one line in the history, under the signal's name.
    results.push_back(report["result"]["name"]);
    EXPECT_EQ(HistoryResults(), results);
    sim.Stop();
    const std::string saved = ReadFile(flash);
    ASSERT_GE(saved.size(), old.Bytes().size());
    EXPECT_EQ(saved.substr(0, old.Bytes().size()),
              std::string(old.Bytes().begin(), old.Bytes().end()))
        << "the flash changed";
  }
}

// SIGTERM during the write: the block in flight ends, one report gives the MCU's state,
// and the simulator restarted on its flash file is still in update mode.
TEST_F(UpdaterProcessTest, SigtermDuringTheWriteGivesOneReportAndTheMcuStaysInUpdateMode) {
  const TestImage image(kApplicationOffset + 40 * kBlock, 3);
  const std::filesystem::path flash = Scratch("flash.bin");
  std::filesystem::remove_all(StateFolder());
  {
    SimProcess sim(flash, {"--paced"});  // 40 blocks at 115200 baud: about 4 s of writing
    ChildProcess updater(Updater({"--json", "--device", sim.Device(), image.Path()}));
    ASSERT_TRUE(updater.ErrHolds("Entering update mode and erasing done\n", 10s)) << updater.Err();
    std::this_thread::sleep_for(500ms);
    updater.Signal(SIGTERM);
    EXPECT_EQ(ExitStatus(updater.Wait(10s)), 143) << updater.Err();
    const nlohmann::json report = OneDocument(updater.Out());
    EXPECT_EQ(report["result"]["name"], "terminated");
    EXPECT_EQ(report["mcu_state"]["state"], "partly_written");
    EXPECT_EQ(HistoryResults(), std::vector<std::string>{"terminated"});
    EXPECT_GT(report["blocks"]["written"], 0);
    EXPECT_LT(report["blocks"]["written"], 40);
    EXPECT_NE(updater.Err().find("kmr4150-mcu-update: stopped by SIGTERM, the link is closed"),
              std::string::npos)
        << updater.Err();
    sim.Stop();
  }
  SimProcess restarted(flash, {});
  ChildProcess info(Updater({"--json", "--info", "--device", restarted.Device()}));
  EXPECT_EQ(ExitStatus(info.Wait(10s)), 0) << info.Err();
  const nlohmann::json report = OneDocument(info.Out());
  EXPECT_EQ(report["mcu"]["mode"], "update mode");
  EXPECT_EQ(report["mcu"]["finish_state"], 0);
  restarted.Stop();
}

// A stop during --verify, in the mode switch's pause or during the read-back: the MCU, switched
// to update mode for the reads, is restarted into its application before the updater ends, as
// --restart would bring it back, and its flash file is as it was.
TEST_F(UpdaterProcessTest, AStopDuringVerifyLeavesTheMcuInItsApplication) {
  const TestImage image(kApplicationOffset + 40 * kBlock, 5);
  const StopMoment moments[] = {
      {"SIGINT at 1 s, in the pause", SIGINT, "Connecting done\n", 1000ms},
      {"SIGTERM during the read-back", SIGTERM, "Connecting done\n", 6000ms},
  };
  for (const StopMoment& moment : moments) {
    SCOPED_TRACE(moment.name);
    const std::filesystem::path flash = Scratch("flash.bin");
    WriteBytes(flash, image.Bytes());    // a raw image: the MCU runs it
    SimProcess sim(flash, {"--paced"});  // 40 blocks read back at 115200 baud: about 3.6 s
    ChildProcess updater(Updater({"--json", "--device", sim.Device(), "--verify", image.Path()}));
    ASSERT_TRUE(updater.ErrHolds(moment.after, 10s)) << updater.Err();
    std::this_thread::sleep_for(moment.delay);
    updater.Signal(moment.signal);
    EXPECT_EQ(ExitStatus(updater.Wait(10s)), 128 + moment.signal) << updater.Err();
    const nlohmann::json report = OneDocument(updater.Out());
    EXPECT_EQ(report["command"], "verify");
    EXPECT_EQ(report["matches"], nullptr);
    EXPECT_LT(report["blocks"]["compared"], 40);
    if (moment.signal == SIGTERM) {
      EXPECT_GT(report["blocks"]["compared"], 0);
    }
    EXPECT_EQ(report["mcu_state"]["state"], "unchanged");

    ChildProcess info(Updater({"--json", "--info", "--device", sim.Device()}));
    EXPECT_EQ(ExitStatus(info.Wait(10s)), 0) << info.Err();
    EXPECT_EQ(OneDocument(info.Out())["mcu"]["mode"], "application");
    sim.Stop();
    const std::string saved = ReadFile(flash);
    ASSERT_GE(saved.size(), image.Bytes().size());
    EXPECT_EQ(saved.substr(0, image.Bytes().size()),
              std::string(image.Bytes().begin(), image.Bytes().end()))
        << "the flash changed";
  }
}

// A blank simulated MCU stays in update mode and claims no application; --serial names it.
TEST_F(UpdaterProcessTest, ABlankSimulatedMcuStaysInUpdateModeUnderItsOwnSerial) {
  SimProcess sim(Scratch("new-flash.bin"), {"--serial", "SIM-000042"});
  ChildProcess info(Updater({"--json", "--info", "--device", sim.Device()}));
  EXPECT_EQ(ExitStatus(info.Wait(10s)), 0) << info.Err();
  const nlohmann::json report = OneDocument(info.Out());
  EXPECT_EQ(report["mcu"]["mode"], "update mode");
  EXPECT_EQ(report["mcu"]["device_information"][3], "SIM-000042");
  EXPECT_EQ(report["mcu"]["device_information"][4], "update mode");
  EXPECT_EQ(report["mcu"]["finish_state"], 0);

  ChildProcess restart(Updater({"--restart", "--device", sim.Device()}));
  EXPECT_EQ(ExitStatus(restart.Wait(10s)), 9) << restart.Err();
  EXPECT_NE(restart.Err().find("stays in update mode"), std::string::npos) << restart.Err();
  sim.Stop();
}

struct OutputCase {
  const char* name;
  ChildProcess::Output output;
  std::vector<std::string> arguments;
  const char* reason;
  const char* run;  // the status the run would have had
};

// What cannot reach standard output is an error of its own, never a kill by SIGPIPE.
TEST_F(UpdaterProcessTest, AnOutputThatCannotBeWrittenGivesItsOwnStatus) {
  using Kind = ChildProcess::Output::Kind;
  const TestImage image(kApplicationOffset + 2 * kBlock);
  const OutputCase cases[] = {
      {"a pipe nobody reads",
       {Kind::kClosedPipe, ""},
       {"--json", "--device", "/nonexistent/tty", image.Path()},
       "Broken pipe",
       "status 4, no_connection"},
      {"a full disk",
       {Kind::kFile, "/dev/full"},
       {"--json", "--device", "/nonexistent/tty", image.Path()},
       "No space left on device",
       "status 4, no_connection"},
      {"--help on a full disk", {Kind::kFile, "/dev/full"}, {"--help"}, "No space", "status 0"},
  };
  for (const OutputCase& c : cases) {
    ChildProcess updater(Updater(c.arguments), c.output);
    EXPECT_EQ(ExitStatus(updater.Wait(10s)), 11) << c.name << ": " << updater.Err();
    EXPECT_NE(updater.Err().find("kmr4150-mcu-update: cannot write standard output: " +
                                 std::string(c.reason)),
              std::string::npos)
        << c.name << ": " << updater.Err();
    EXPECT_NE(updater.Err().find(c.run), std::string::npos) << c.name << ": " << updater.Err();
  }
}

}  // namespace
}  // namespace kmr4150::mcu::test
