// kmr4150-mcu-update as a process against kmr4150-mcu-sim on a pseudo-terminal: what signals,
// a closed or full standard output and a restart of the simulator do to the flash file, the
// exit status and the report. Real time where only the real processes show the fault; each
// case stays short (the simulator starts in update mode or erases in 20 ms where it can).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Two builds of one release with the same version text, as a vehicle that runs the first is
// offered the second: the answer of --info for each must never be a "yes" that its flash
// belies, whatever became of the attempt to flash the second.
class UpdaterRecordProcessTest : public UpdaterProcessTest {
 protected:
  static constexpr std::size_t kBlocks = 20;

  void SetUp() override {
    std::filesystem::remove_all(StateFolder());
    std::filesystem::remove_all(keys_);
    for (auto* image : {&a_, &b_}) {
      std::fill_n(image->bytes.begin() + kInfoBlockOffset, 8, 0);
      std::copy_n("V7", 2, image->bytes.begin() + kInfoBlockOffset);
      WriteBytes(image->path, image->bytes);
    }
  }

  struct Image {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
  };

  // The updater on the test's MCU, its keys and its state folder, then `arguments`.
  std::vector<std::string> Command(std::vector<std::string> arguments,
                                   const std::filesystem::path& state = StateFolder()) const {
    arguments.insert(arguments.begin(), {KMR4150_MCU_UPDATE_PATH, "--state-dir", state.string(),
                                         "--key-dir", keys_.string(), "--device", sim_->Device()});
    return arguments;
  }

  int Run(std::vector<std::string> arguments,
          const std::filesystem::path& state = StateFolder()) const {
    ChildProcess updater(Command(std::move(arguments), state));
    const int status = ExitStatus(updater.Wait(60s));
    last_ = updater.Err();
    return status;
  }

  // "yes", "no" or "unknown".
  std::string RunsImage(const Image& image) const {
    ChildProcess info(Command({"--json", "--info", image.path.string()}));
    EXPECT_EQ(ExitStatus(info.Wait(20s)), 0) << info.Err();
    const nlohmann::json report = OneDocument(info.Out());
    return report["runs_image"].is_string() ? report["runs_image"].get<std::string>() : "";
  }

  // The application area the simulator saved last (after every erase, finish and restart).
  bool FlashHolds(const Image& image) const {
    const std::string flash = ReadFile(flash_);
    const std::string bytes(image.bytes.begin(), image.bytes.end());
    return flash.size() >= bytes.size() &&
           flash.compare(kApplicationOffset, bytes.size() - kApplicationOffset, bytes,
                         kApplicationOffset) == 0;
  }

  // Neither image is said to run unless the flash holds it.
  void ExpectNoFalseYes() const {
    for (const Image* image : {&a_, &b_}) {
      const std::string answer = RunsImage(*image);
      if (answer == "yes") {
        EXPECT_TRUE(FlashHolds(*image)) << image->path << ": yes, but the flash holds the other";
      }
    }
  }

  void StartMcu(std::vector<std::string> options = {}) {
    sim_ = std::make_unique<SimProcess>(flash_, std::move(options));
    ASSERT_FALSE(sim_->Device().empty());
  }

  // The first update, which the record then vouches for.
  void UpdateToA() {
    ASSERT_EQ(Run({a_.path.string()}), 0) << last_;
    ASSERT_EQ(RunsImage(a_), "yes");
  }

  void TearDown() override {
    if (sim_) sim_->Stop();
  }

  // No key folder at all, so that these unsigned images are flashed unchecked.
  const std::filesystem::path keys_ = Scratch("no-keys");
  const std::filesystem::path flash_ = Scratch("flash.bin");
  Image a_{Scratch("a.bin"), TestImage(kApplicationOffset + kBlocks * kBlock, 4).Bytes()};
  Image b_{Scratch("b.bin"), TestImage(kApplicationOffset + kBlocks * kBlock, 5).Bytes()};
  std::unique_ptr<SimProcess> sim_;
  mutable std::string last_;
};

// Holds the state folder's lock as another program (flock(1)) would, while it lives.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    EXPECT_GE(fd_, 0) << path;
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

TEST_F(UpdaterRecordProcessTest, AFullDiskNeverLeavesAStaleYes) {
  ChildProcess probe({"/usr/bin/unshare", "--mount", "/bin/true"});
  if (ExitStatus(probe.Wait(10s)) != 0) GTEST_SKIP() << "no mount namespace here: " << probe.Err();
  StartMcu();
  UpdateToA();
  // The state folder on a small file system (1 MiB, room for the first image's copy) in a mount
  // namespace of its own, holding what the first update recorded and filled up; the second update and the questions after it run there.
  const std::string script =
      "state=$1 keep=$2 infoA=$3 infoB=$4 a=$5 b=$6; shift 6; "
      "cp -a \"$state\"/. \"$keep\"/ && mount -t tmpfs -o size=1m tmpfs \"$state\" && "
      "cp -a \"$keep\"/. \"$state\"/ || exit 77; cat /dev/zero > \"$state\"/fill 2>/dev/null; "
      "\"$@\" \"$b\"; echo \"status $?\"; "
      "\"$@\" --json --info \"$a\" > \"$infoA\"; \"$@\" --json --info \"$b\" > \"$infoB\"";
  const std::filesystem::path keep = Scratch("keep");
  std::filesystem::remove_all(keep);  // nothing of an earlier run goes onto the small disk
  std::filesystem::create_directories(keep);
  std::vector<std::string> shell{"/usr/bin/unshare",
                                 "--mount",
                                 "/bin/sh",
                                 "-c",
                                 script,
                                 "sh",
                                 StateFolder().string(),
                                 keep.string(),
                                 Scratch("a.json"),
                                 Scratch("b.json"),
                                 a_.path.string(),
                                 b_.path.string()};
  const std::vector<std::string> updater = Command({});
  shell.insert(shell.end(), updater.begin(), updater.end());
  ChildProcess run(shell);
  const int status = ExitStatus(run.Wait(60s));
  if (status == 77) GTEST_SKIP() << "no tmpfs mount here: " << run.Err();
  ASSERT_EQ(status, 0) << run.Err();
  EXPECT_NE(run.Out().find("status 25"), std::string::npos) << run.Out() << run.Err();
  for (const Image* image : {&a_, &b_}) {
    const nlohmann::json report =
        OneDocument(ReadFile(Scratch(image == &a_ ? "a.json" : "b.json")));
    if (report["runs_image"] == "yes") {
      EXPECT_TRUE(FlashHolds(*image)) << image->path << ": yes, but the flash holds the other";
    }
  }
}

// The lock held by another program beyond its bound, or its path taken by a folder or a FIFO.
TEST_F(UpdaterRecordProcessTest, ALockThatCannotBeTakenNeverLeavesAStaleYes) {
  StartMcu();
  UpdateToA();
  const std::filesystem::path lock = StateFolder() / "mcu-update.lock";
  {
    const HeldLock held(lock);
    EXPECT_EQ(Run({b_.path.string()}), 25) << last_;
    EXPECT_NE(last_.find("is held by another program"), std::string::npos) << last_;
    ExpectNoFalseYes();
  }
  for (const char* kind : {"folder", "FIFO"}) {
    SCOPED_TRACE(kind);
    std::filesystem::remove(lock);
    if (std::string(kind) == "folder") {
      std::filesystem::create_directory(lock);
    } else {
      ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
    }
    EXPECT_EQ(Run({b_.path.string()}), 25) << last_;
    ExpectNoFalseYes();
    std::filesystem::remove(lock);
  }
}

// A second Ctrl+C while the attempt records its end, after the finish: the program ends at once,
// recording nothing.
TEST_F(UpdaterRecordProcessTest, ASecondSignalAfterTheFinishNeverLeavesAStaleYes) {
  StartMcu({"--paced"});
  UpdateToA();
  ChildProcess updater(Command({b_.path.string()}));
  ASSERT_TRUE(updater.ErrHolds("Entering update mode and erasing done\n", 20s)) << updater.Err();
  // Taken while the blocks go out, so that the end waits for it.
  const HeldLock held(StateFolder() / "mcu-update.lock");
  ASSERT_TRUE(updater.ErrHolds("Restarting the MCU done\n", 30s)) << updater.Err();
  updater.Signal(SIGINT);
  std::this_thread::sleep_for(200ms);
  updater.Signal(SIGINT);
  EXPECT_EQ(ExitStatus(updater.Wait(10s)), 128 + SIGINT) << updater.Err();
  ExpectNoFalseYes();
}

// SIGKILL in the middle of the write; the update is then made by other means (another state
// folder), as another client of the library would.
TEST_F(UpdaterRecordProcessTest, SigkillDuringTheWriteNeverLeavesAStaleYes) {
  StartMcu({"--paced"});
  UpdateToA();
  {
    ChildProcess updater(Command({b_.path.string()}));
    ASSERT_TRUE(updater.ErrHolds("Entering update mode and erasing done\n", 20s)) << updater.Err();
    std::this_thread::sleep_for(300ms);
    updater.Signal(SIGKILL);
    EXPECT_EQ(ExitStatus(updater.Wait(10s)), 128 + SIGKILL);
  }
  ASSERT_EQ(Run({b_.path.string()}, Scratch("elsewhere")), 0) << last_;
  ASSERT_TRUE(FlashHolds(b_));
  ExpectNoFalseYes();
}

}  // namespace
}  // namespace kmr4150::mcu::test
