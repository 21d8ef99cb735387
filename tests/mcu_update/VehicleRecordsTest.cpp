// What an update leaves on the vehicle: one history line per attempt whatever its outcome, in a
// file that stays within its bound and never loses or interleaves a line; each MCU's firmware
// record, marked before its flash may change and replaced by a verified update; the journal
// entry; and "runs the image" answered yes only with proof.

#include <signal.h>
#include <stdlib.h>

#include <set>
#include <thread>

#include "VehicleUpdaterFixture.h"
#include "files/FileReplace.h"
#include "mcu_update_cli/ExitStatus.h"
#include "mcu_update_cli/Sha256.h"

namespace kmr4150::mcu::test {
namespace {

using mcusim::Fault;
using mcusim::FaultKind;
using mcusim::McuCommand;

// An image whose version text (8 bytes at 0xFFE0) is `version`, the rest as TestImage makes it.
std::vector<std::uint8_t> WithVersion(std::vector<std::uint8_t> bytes, const std::string& version) {
  std::fill_n(bytes.begin() + kInfoBlockOffset, 8, 0);
  std::copy(version.begin(), version.end(), bytes.begin() + kInfoBlockOffset);
  return bytes;
}

class VehicleRecordsTest : public VehicleUpdaterTest {
 protected:
  // "Runs the image: ..." as --info prints it, and the JSON answer beside it.
  std::pair<std::string, std::string> RunsImage(const std::string& image,
                                                mcusim::SimulatedMcu* mcu = nullptr) {
    const UpdaterRun text = Run({"--info", image}, mcu);
    EXPECT_EQ(text.exitCode, 0) << text.err;
    const std::size_t at = text.out.find("Runs the image: ");
    EXPECT_NE(at, std::string::npos) << text.out;
    const UpdaterRun json = Run({"--json", "--info", image}, mcu);
    const auto report = json.Json();
    EXPECT_TRUE(report["runs_image_reason"].is_string()) << json.out;
    return {at == std::string::npos ? "" : text.out.substr(at), report["runs_image"]};
  }
};

TEST_F(VehicleRecordsTest, EveryAttemptLeavesOneLineAndOnlyAVerifiedUpdateARecord) {
  const TestImage image(kImageSize, 4);
  const std::string path = PutImage(image.Bytes());

  ASSERT_EQ(Run({path}).exitCode, 0);
  EXPECT_EQ(HistoryResults(), std::vector<std::string>{"updated"});
  const history::RecordRead record = McuRecord();
  ASSERT_EQ(record.status, history::RecordRead::Status::kRead) << record.reason;
  ASSERT_TRUE(record.record.lastUpdate);
  EXPECT_EQ(record.record.lastUpdate->sha256, updater::Sha256Hex(image.Bytes()));
  EXPECT_EQ(record.record.lastUpdate->size, kImageSize);
  ASSERT_TRUE(record.record.lastUpdate->mcuDeviceInformation);
  EXPECT_EQ((*record.record.lastUpdate->mcuDeviceInformation)[3], "SIM-000001");
  EXPECT_FALSE(record.record.flashChangedSince);

  mcu_.AddFault({.command = McuCommand::kWriteFlash,
                 .kind = FaultKind::kDropAnswer,
                 .firstRequest = 5,
                 .requests = 1});
  EXPECT_EQ(Run({path}).exitCode, updater::kExitWriteFailed);
  EXPECT_EQ(HistoryResults(), (std::vector<std::string>{"updated", "write_failed"}));
  const history::RecordRead marked = McuRecord();
  ASSERT_TRUE(marked.record.flashChangedSince);
  EXPECT_EQ(marked.record.flashChangedSince->result, "write_failed");

  // Stopped before the serial line was opened: the flash is as it was.
  stop_->Request(SIGINT);
  EXPECT_EQ(Run({path}).exitCode, updater::kExitInterrupted);
  stop_ = std::make_unique<StopRequest>();
  EXPECT_EQ(HistoryResults(), (std::vector<std::string>{"updated", "write_failed", "interrupted"}));
  EXPECT_EQ(McuRecord().record.flashChangedSince->result, "write_failed");

  const auto entries = State().History().entries;
  const auto& last = entries.back().fields;
  EXPECT_EQ(last["status"], 130);
  EXPECT_EQ(last["mcu_state"], "untouched");
  EXPECT_EQ(last["image"]["sha256"], updater::Sha256Hex(image.Bytes()));
  EXPECT_EQ(last["device"], mcu_.DevicePath());

  // Each went to the journal too, under the updater's identifier, with its fields.
  ASSERT_EQ(journal_.size(), 3u);
  const std::vector<std::string> fields{"SYSLOG_IDENTIFIER=kmr4150-mcu-update",
                                        "KMR4150_RESULT=write_failed", "PRIORITY=3",
                                        "KMR4150_IMAGE_SHA256=" + updater::Sha256Hex(image.Bytes()),
                                        "KMR4150_MCU_STATE=partly_written"};
  for (const std::string& field : fields) {
    EXPECT_NE(std::find(journal_[1].begin(), journal_[1].end(), field), journal_[1].end()) << field;
  }
  EXPECT_NE(std::find(journal_[0].begin(), journal_[0].end(), "PRIORITY=6"), journal_[0].end());

  const UpdaterRun listing = Run({"--history"});
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  EXPECT_NE(listing.out.find("  write_failed  " + path), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("MCU SIM-000001: last verified update "), std::string::npos)
      << listing.out;
  const auto json = Run({"--history", "--json"}).Json();
  ASSERT_EQ(json["entries"].size(), 3u);
  EXPECT_EQ(json["entries"][2]["result"], "interrupted");
  ASSERT_EQ(json["records"].size(), 1u);
  EXPECT_EQ(json["records"][0]["record"]["last_verified_update"]["image"]["sha256"],
            updater::Sha256Hex(image.Bytes()));
}

// On a memory file system where there is one, so that a thousand syncs to the disk cost nothing.
std::string MemoryFolder(const files::ScratchFolder& fallback) {
  std::string pattern = "/dev/shm/kmr-history-XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr) return pattern;
  return fallback / "memory";
}

TEST_F(VehicleRecordsTest, TheHistoryKeepsTheNewest200Attempts) {
  const std::string folder = MemoryFolder(folder_);
  const history::StateFolder state(folder);
  ASSERT_EQ(state.Prepare(), std::nullopt);
  for (int i = 0; i < 1000; ++i) {
    const history::Json entry{{"time", i}, {"result", "updated"}, {"status", 0}};
    ASSERT_EQ(state.RecordAttempt(entry, {}), std::nullopt) << i;
  }
  const history::HistoryRead read = state.History();
  ASSERT_EQ(read.status, history::HistoryRead::Status::kRead) << read.reason;
  ASSERT_EQ(read.entries.size(), 200u);
  EXPECT_EQ(read.entries.front().time, 800);
  EXPECT_EQ(read.entries.back().time, 999);
  // The longest texts are cut so that an entry fits in a line of at most 4096 bytes.
  const std::string longText(10000, '\xE9');
  ASSERT_EQ(state.RecordAttempt({{"time", 1000},
                                 {"result", "updated"},
                                 {"status", 0},
                                 {"message", longText},
                                 {"image", {{"path", longText}, {"version", longText}}}},
                                {}),
            std::nullopt);
  const history::HistoryRead longer = state.History();
  ASSERT_EQ(longer.status, history::HistoryRead::Status::kRead) << longer.reason;
  EXPECT_EQ(longer.entries.size(), 200u);
  EXPECT_LE(longer.entries.back().line.size() + 1, 4096u);
  EXPECT_LE(std::filesystem::file_size(state.HistoryPath()), 200u * 4096u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            2)
      << "the history and its lock, no temporary left";
  std::filesystem::remove_all(folder);
}

// Writers on two threads, each with its own lock file descriptor as two processes would have:
// every line arrives whole and none is lost.
TEST_F(VehicleRecordsTest, TwoWritersAtOnceNeverLoseOrInterleaveALine) {
  constexpr int kEach = 90;
  const auto writer = [this](int first) {
    const history::StateFolder state = State();
    for (int i = first; i < first + kEach; ++i) {
      const history::Json entry{{"time", i},
                                {"result", "updated"},
                                {"status", 0},
                                {"message", std::string(1000, static_cast<char>('a' + i % 26))}};
      EXPECT_EQ(state.RecordAttempt(entry, {}), std::nullopt);
      // As two updaters, which record one attempt each after a while, not one after another.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  std::thread one(writer, 0);
  std::thread two(writer, 1000);
  one.join();
  two.join();
  const history::HistoryRead read = State().History();
  ASSERT_EQ(read.status, history::HistoryRead::Status::kRead) << read.reason;
  std::set<std::int64_t> times;
  for (const auto& entry : read.entries) times.insert(entry.time);
  EXPECT_EQ(times.size(), 2u * kEach);
  for (int i = 0; i < kEach; ++i) {
    EXPECT_TRUE(times.count(i)) << i;
    EXPECT_TRUE(times.count(1000 + i)) << 1000 + i;
  }
  EXPECT_EQ(read.entries.size(), 2u * kEach);
}

// Two updaters on two MCUs at once: both attempts are in the history, each line whole.
TEST_F(VehicleRecordsTest, TwoUpdatersAtOnceBothRecordTheirAttempt) {
  mcusim::SimulatedMcu second(QuickMcu());
  second.Start();
  const TestImage image(kImageSize, 5);
  const std::string path = PutImage(image.Bytes());
  UpdaterRun first{};
  UpdaterRun other{};
  std::thread a([&] { first = Run({path}); });
  std::thread b([&] { other = Run({path}, &second); });
  a.join();
  b.join();
  second.Stop();
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(other.exitCode, 0) << other.err;
  EXPECT_EQ(HistoryResults(), (std::vector<std::string>{"updated", "updated"}));
}

TEST_F(VehicleRecordsTest, ADamagedHistoryStopsTheUpdateBeforeTheMcu) {
  std::filesystem::create_directory(state_);
  const std::string damaged =
      "{\"time\": 1, \"result\": \"updated\", \"status\": 0}\n{\"time\": 2, \"res";
  files::ScratchFolder::Put(State().HistoryPath(), damaged);
  const TestImage image(kImageSize, 4);
  const UpdaterRun run = Run({"--json", PutImage(image.Bytes())});
  EXPECT_EQ(run.exitCode, updater::kExitStateUnusable);
  EXPECT_NE(run.err.find("the update history " + State().HistoryPath() +
                         " its last line is cut short; the MCU was not touched"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.Json()["result"]["recorded"], false);
  EXPECT_EQ(mcu_.WireTraffic().bytesReceived, 0u);
  EXPECT_EQ(files::ScratchFolder::Get(State().HistoryPath()), damaged);
  EXPECT_EQ(Run({"--history"}).exitCode, updater::kExitStateUnusable);
}

TEST_F(VehicleRecordsTest, AStateFolderThatCannotBeMadeStopsTheUpdateBeforeTheMcu) {
  files::ScratchFolder::Put(state_, "a file where the folder should be");
  const TestImage image(kImageSize, 4);
  const UpdaterRun run = Run({PutImage(image.Bytes())});
  EXPECT_EQ(run.exitCode, updater::kExitStateUnusable);
  EXPECT_NE(run.err.find("cannot make " + state_ + ": is a regular file"), std::string::npos)
      << run.err;
  EXPECT_EQ(mcu_.WireTraffic().bytesReceived, 0u);
}

// "Runs the image" is yes only when the MCU runs its application, reports the image's version
// and the last verified update recorded here wrote exactly this image.
TEST_F(VehicleRecordsTest, RunsTheImageOnlyWithProof) {
  const TestImage base(kImageSize, 4);
  const std::string image = PutImage(WithVersion(base.Bytes(), "V2.1"), "v21.bin");
  // Another build with the same version text.
  const TestImage other(kImageSize, 9);
  const std::string twin = PutImage(WithVersion(other.Bytes(), "V2.1"), "twin.bin");

  // A blank MCU: its flash is erased.
  EXPECT_EQ(RunsImage(image).second, "no");
  EXPECT_EQ(RunsImage(image).first,
            "Runs the image: no (the MCU reports a blank version field: it holds no finished "
            "firmware)\n");

  ASSERT_EQ(Run({image}).exitCode, 0);
  const auto [text, answer] = RunsImage(image);
  EXPECT_EQ(answer, "yes") << text;
  EXPECT_TRUE(
      text.starts_with("Runs the image: yes (the MCU runs its application and reports "
                       "version V2.1, which the verified update of "))
      << text;
  // Same version text, but not what the last verified update wrote.
  const auto [twinText, twinAnswer] = RunsImage(twin);
  EXPECT_EQ(twinAnswer, "no") << twinText;
  EXPECT_NE(twinText.find("wrote another image with the same version text, SHA-256 "),
            std::string::npos)
      << twinText;

  // Another MCU (a board swapped in) given the same flash: the first one's record says nothing
  // of it.
  mcusim::SimulatedMcuOptions otherOptions = QuickMcu();
  otherOptions.mcu.serial = "SIM-000002";
  mcusim::SimulatedMcu otherMcu(otherOptions);
  otherMcu.LoadFlash(mcu_.Flash());
  otherMcu.Start();
  const auto [otherText, otherAnswer] = RunsImage(image, &otherMcu);
  EXPECT_EQ(otherAnswer, "unknown") << otherText;
  EXPECT_NE(otherText.find("no verified update of this MCU (serial SIM-000002) is recorded"),
            std::string::npos)
      << otherText;
  otherMcu.Stop();

  // The twin written by other means than a recorded update: the MCU reports the version, but no
  // record vouches for this image.
  std::filesystem::remove(McuRecordPath());
  EXPECT_EQ(RunsImage(image).second, "unknown") << RunsImage(image).first;
}

TEST_F(VehicleRecordsTest, ABlankVersionFieldNeverMatches) {
  const TestImage base(kImageSize, 4);
  for (const std::string& blank :
       {std::string(8, '\xFF'), std::string(8, '\0'), std::string(8, ' ')}) {
    std::vector<std::uint8_t> bytes = base.Bytes();
    std::copy(blank.begin(), blank.end(), bytes.begin() + kInfoBlockOffset);
    const std::string image = PutImage(bytes, "blank.bin");
    ASSERT_EQ(Run({image}).exitCode, 0);
    EXPECT_NE(RunsImage(image).second, "yes") << RunsImage(image).first;
  }
}

TEST_F(VehicleRecordsTest, AnAttemptThatChangedTheFlashLeavesTheAnswerUnknownOrNo) {
  const TestImage base(kImageSize, 4);
  const std::string image = PutImage(WithVersion(base.Bytes(), "V3"));
  ASSERT_EQ(Run({image}).exitCode, 0);
  ASSERT_EQ(RunsImage(image).second, "yes");
  // The verify of the next attempt fails: the flash was erased and written, not finished.
  mcu_.AddFault({.command = McuCommand::kReadFlash,
                 .kind = FaultKind::kFlipBit,
                 .firstRequest = 4,
                 .requests = 1});
  ASSERT_EQ(Run({image}).exitCode, updater::kExitVerifyFailed);
  EXPECT_NE(RunsImage(image).second, "yes");
  ASSERT_EQ(Run({image}).exitCode, 0);
  EXPECT_EQ(RunsImage(image).second, "yes");

  // A damaged record proves nothing, and stops the next update before anything could change
  // the MCU: the queries that find its serial are all it is sent.
  files::ScratchFolder::Put(McuRecordPath(), "{\"format\": 1}");
  EXPECT_EQ(RunsImage(image).first,
            "Runs the image: unknown (the firmware record is no record of the format "
            "\"kmr4150-mcu-firmware-record 2\")\n");
  const auto switches = mcu_.RequestsSeen(McuCommand::kEnterUpdateMode);
  const UpdaterRun refused = Run({image});
  EXPECT_EQ(refused.exitCode, updater::kExitStateUnusable);
  EXPECT_NE(refused.err.find("the firmware record " + McuRecordPath() +
                             " is no record of the format \"kmr4150-mcu-firmware-record 2\"; the "
                             "MCU was not touched"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(mcu_.RequestsSeen(McuCommand::kEnterUpdateMode), switches);
}

// Two MCUs whose updaters share one state folder: each has its own record and answer.
TEST_F(VehicleRecordsTest, TwoMcusSharingAFolderNeverTouchEachOthersRecord) {
  mcusim::SimulatedMcuOptions options = QuickMcu();
  options.mcu.serial = "SIM-P2";
  mcusim::SimulatedMcu second(options);
  second.Start();
  const TestImage one(kImageSize, 4);
  const TestImage two(kImageSize, 5);
  const std::string first = PutImage(WithVersion(one.Bytes(), "V5"), "p1.bin");
  const std::string other = PutImage(WithVersion(two.Bytes(), "V5"), "p2.bin");
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Run({first}).exitCode, 0);
    ASSERT_EQ(Run({other}, &second).exitCode, 0);
  }
  EXPECT_EQ(RunsImage(first).second, "yes") << RunsImage(first).first;
  EXPECT_EQ(RunsImage(other, &second).second, "yes") << RunsImage(other, &second).first;
  EXPECT_EQ(RunsImage(other).second, "no") << RunsImage(other).first;

  // An attempt on the second stopped during its erase: its own answer is no longer yes, the
  // first MCU's stays.
  clock_.OnAnswerWait([this](std::uint32_t timeoutMs) {
    if (timeoutMs == 20000) stop_->Request(SIGINT);
  });
  EXPECT_EQ(Run({first}, &second).exitCode, updater::kExitInterrupted);
  clock_.OnAnswerWait(nullptr);
  stop_ = std::make_unique<StopRequest>();
  EXPECT_NE(RunsImage(other, &second).second, "yes") << RunsImage(other, &second).first;
  EXPECT_EQ(RunsImage(first).second, "yes") << RunsImage(first).first;
  ASSERT_TRUE(McuRecord("SIM-P2").record.flashChangedSince);
  EXPECT_FALSE(McuRecord().record.flashChangedSince);
  second.Stop();
}

// An MCU whose serial is erased, empty or blank names no record, so nothing proves what it runs.
TEST_F(VehicleRecordsTest, ABlankSerialIsNeverProof) {
  const TestImage base(kImageSize, 4);
  const std::string image = PutImage(WithVersion(base.Bytes(), "V6"));
  for (const std::string& blank :
       {std::string(4, '\xFF'), std::string(4, '\0'), std::string(4, ' ')}) {
    mcusim::SimulatedMcuOptions options = QuickMcu();
    options.mcu.serial = blank;
    mcusim::SimulatedMcu mcu(options);
    mcu.Start();
    const UpdaterRun update = Run({image}, &mcu);
    EXPECT_EQ(update.exitCode, 0) << update.err;
    EXPECT_NE(update.err.find("reports no serial: it has no firmware record"), std::string::npos)
        << update.err;
    EXPECT_EQ(RunsImage(image, &mcu).first,
              "Runs the image: unknown (the MCU reports no serial)\n");
    mcu.Stop();
  }
  EXPECT_TRUE(State().Records().empty());
}

// The single record of earlier versions vouches for the MCU it names until that MCU's own
// record replaces it; another MCU's updates leave it alone.
TEST_F(VehicleRecordsTest, TheSingleRecordOfEarlierVersionsIsReadAsItsMcusRecord) {
  const TestImage base(kImageSize, 4);
  const std::vector<std::uint8_t> bytes = WithVersion(base.Bytes(), "V2");
  const std::string image = PutImage(bytes);
  ASSERT_EQ(Run({image}).exitCode, 0);
  // As the earlier version wrote it.
  const std::string single = nlohmann::json{
      {"format", "kmr4150-mcu-firmware-record 1"},
      {"time", 1765771000},
      {"device", mcu_.DevicePath()},
      {"image", {{"sha256", updater::Sha256Hex(bytes)}, {"size", bytes.size()}, {"version", "V2"}}},
      {"signer_key_id", nullptr},
      {"trusted_comment", nullptr},
      {"mcu_device_information", {"KMR4150", "V2", "simulated MCU", kSerial, "application"}},
      {"flash_changed_since",
       nullptr}}.dump();
  std::filesystem::remove(McuRecordPath());
  files::ScratchFolder::Put(State().SingleRecordPath(), single);
  EXPECT_EQ(RunsImage(image).second, "yes") << RunsImage(image).first;
  EXPECT_NE(Run({"--history"}).out.find("MCU SIM-000001: last verified update 2025-12-15"),
            std::string::npos);

  mcusim::SimulatedMcuOptions options = QuickMcu();
  options.mcu.serial = "SIM-P2";
  mcusim::SimulatedMcu second(options);
  second.Start();
  ASSERT_EQ(Run({image}, &second).exitCode, 0);
  second.Stop();
  EXPECT_EQ(files::ScratchFolder::Get(State().SingleRecordPath()), single);
  EXPECT_EQ(RunsImage(image).second, "yes");

  // Its MCU's next attempt takes it over.
  ASSERT_EQ(Run({image}).exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(State().SingleRecordPath()));
  EXPECT_EQ(McuRecord().status, history::RecordRead::Status::kRead);
  EXPECT_EQ(RunsImage(image).second, "yes");
}

// The state folder's writes fail as on a full disk: before the mark the update is refused with
// the MCU untouched; after it, the flash changes but the mark stays, so no stale yes is left.
TEST_F(VehicleRecordsTest, AFullDiskRefusesBeforeTheEraseOrLeavesTheMark) {
  const TestImage one(kImageSize, 4);
  const TestImage two(kImageSize, 5);
  const std::vector<std::uint8_t> first = WithVersion(one.Bytes(), "V8");
  const std::vector<std::uint8_t> second = WithVersion(two.Bytes(), "V8");
  const std::string a = PutImage(first, "a.bin");
  const std::string b = PutImage(second, "b.bin");
  ASSERT_EQ(Run({a}).exitCode, 0);
  int writesLeft = 0;
  stateWrite_ = [&writesLeft](const std::string& path,
                              std::string_view content) -> std::optional<std::string> {
    if (writesLeft-- <= 0) return std::string("No space left on device");
    return files::WriteFile(path, content);
  };

  const auto switches = mcu_.RequestsSeen(McuCommand::kEnterUpdateMode);
  const UpdaterRun refused = Run({b});
  EXPECT_EQ(refused.exitCode, updater::kExitStateUnusable);
  EXPECT_NE(
      refused.err.find("cannot mark on the firmware record of the MCU SIM-000001 that this "
                       "attempt may change its flash: cannot write " +
                       McuRecordPath() + ": No space left on device; the MCU was not touched"),
      std::string::npos)
      << refused.err;
  EXPECT_EQ(mcu_.RequestsSeen(McuCommand::kEnterUpdateMode), switches);
  EXPECT_TRUE(FlashHolds(first));
  EXPECT_EQ(RunsImage(a).second, "yes");

  writesLeft = 1;  // the mark, then nothing more
  const UpdaterRun unrecorded = Run({b});
  EXPECT_EQ(unrecorded.exitCode, updater::kExitStateUnusable);
  EXPECT_NE(unrecorded.err.find("but the update is not recorded on this vehicle"),
            std::string::npos)
      << unrecorded.err;
  EXPECT_TRUE(FlashHolds(second));
  EXPECT_EQ(RunsImage(a).first,
            "Runs the image: unknown (an update attempt at " +
                history::UtcText(McuRecord().record.flashChangedSince->time) +
                " (which did not end) may have changed the flash since the last verified "
                "update)\n");
  EXPECT_NE(RunsImage(b).second, "yes");
}

// Damaged after the update checked it: the end of the attempt refuses to write over it.
TEST_F(VehicleRecordsTest, AHistoryDamagedDuringTheAttemptIsNotWrittenOver) {
  const history::StateFolder state = State();
  ASSERT_EQ(state.Prepare(), std::nullopt);
  const history::Json entry{{"time", 1}, {"result", "updated"}, {"status", 0}};
  ASSERT_EQ(state.RecordAttempt(entry, {}), std::nullopt);
  const std::string damaged = files::ScratchFolder::Get(state.HistoryPath()) + "{\"time\": 2,\n";
  files::ScratchFolder::Put(state.HistoryPath(), damaged);
  const auto problem = state.RecordAttempt(entry, {});
  ASSERT_TRUE(problem);
  EXPECT_EQ(*problem, "the update history " + state.HistoryPath() + " line 2 is no JSON object");
  EXPECT_EQ(files::ScratchFolder::Get(state.HistoryPath()), damaged);
}

TEST_F(VehicleRecordsTest, ADamagedHistoryIsListedAsFarAsItReadsWithWhatToDo) {
  const TestImage image(kImageSize, 4);
  const std::string path = PutImage(image.Bytes());
  ASSERT_EQ(Run({path}).exitCode, 0);
  files::ScratchFolder::Put(State().HistoryPath(),
                            files::ScratchFolder::Get(State().HistoryPath()) + "garbage\n");
  const UpdaterRun listing = Run({"--history"});
  EXPECT_EQ(listing.exitCode, updater::kExitStateUnusable);
  EXPECT_NE(listing.out.find("  updated  " + path), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("MCU SIM-000001: last verified update"), std::string::npos)
      << listing.out;
  EXPECT_NE(listing.err.find("the update history " + State().HistoryPath() +
                             " line 2 is no JSON object. Every update is refused until it is "
                             "dealt with: keep it for a look (mv "),
            std::string::npos)
      << listing.err;
  const auto json = Run({"--history", "--json"}).Json();
  EXPECT_EQ(json["entries"].size(), 1u);
  EXPECT_EQ(json["result"]["name"], "state_unusable");
  const UpdaterRun update = Run({path});
  EXPECT_EQ(update.exitCode, updater::kExitStateUnusable);
  EXPECT_NE(update.err.find("the next update starts a new history"), std::string::npos)
      << update.err;
}

TEST_F(VehicleRecordsTest, TheHistoryKeepsTheImagePathAbsolute) {
  const TestImage image(kImageSize, 4);
  const std::string path = PutImage(image.Bytes());
  const std::string relative = std::filesystem::relative(path).string();
  ASSERT_FALSE(std::filesystem::path(relative).is_absolute());
  ASSERT_EQ(Run({relative}).exitCode, 0);
  EXPECT_EQ(State().History().entries.back().fields["image"]["path"],
            std::filesystem::canonical(path).string());
}

// An attempt whose last answers are lost, after a verified update of the image "V3": once the
// MCU is restarted (as the failure's advice says) it runs what the attempt wrote, and the record
// that attempt left decides what --info may say of it.
struct LostAnswerRun {
  const char* name;
  // The attempt's image: seed 4 with "V3" is the recorded image itself.
  std::uint8_t seed;
  const char* version;
  std::vector<Fault> faults;  // each request counted from the attempt's first of its command
  int exitCode;
  const char* runsImage;
  const char* reason;  // part of --info's "Runs the image" line
};

void PrintTo(const LostAnswerRun& run, std::ostream* out) { *out << run.name; }

class VehicleRecordsAfterALostAnswerTest : public VehicleRecordsTest,
                                           public ::testing::WithParamInterface<LostAnswerRun> {};

TEST_P(VehicleRecordsAfterALostAnswerTest, RunsTheImageOnlyWhatTheRecordStillProves) {
  const LostAnswerRun& param = GetParam();
  const TestImage recorded(kImageSize, 4);
  const std::string earlier = PutImage(WithVersion(recorded.Bytes(), "V3"), "v3.bin");
  ASSERT_EQ(Run({earlier}).exitCode, 0);
  ASSERT_EQ(RunsImage(earlier).second, "yes");

  const TestImage base(kImageSize, param.seed);
  const std::vector<std::uint8_t> bytes = WithVersion(base.Bytes(), param.version);
  const std::string image = PutImage(bytes, "attempt.bin");
  for (Fault fault : param.faults) {
    fault.firstRequest += mcu_.RequestsSeen(fault.command);
    mcu_.AddFault(fault);
  }
  const UpdaterRun attempt = Run({image});
  EXPECT_EQ(attempt.exitCode, param.exitCode) << attempt.err;
  const UpdaterRun restart = Run({"--restart"});
  ASSERT_EQ(restart.exitCode, 0) << restart.err;
  ASSERT_TRUE(FlashHolds(bytes));

  const auto [text, answer] = RunsImage(image);
  EXPECT_EQ(answer, param.runsImage) << text;
  EXPECT_NE(text.find(param.reason), std::string::npos) << text;
}

const LostAnswerRun kLostAnswerRuns[] = {
    // Verified and finished; only the restart's answer and the mode query after it were lost.
    // The MCU's record, found by the serial it gave before the erase, names V4.
    {"RestartAnswerLost",
     5,
     "V4",
     {{.command = McuCommand::kReboot, .kind = FaultKind::kDropAnswer},
      {.command = McuCommand::kQueryMode, .kind = FaultKind::kDropAnswer, .firstRequest = 4}},
     9,
     "yes",
     "which the verified update of"},
    // The MCU did finish, but the updater cannot know: the record no longer vouches for V3.
    {"FinishAnswerLost",
     4,
     "V3",
     {{.command = McuCommand::kFinishUpdate, .kind = FaultKind::kDropAnswer}},
     8,
     "unknown",
     "(finish_failed) may have changed the flash since the last verified update)"},
};

INSTANTIATE_TEST_SUITE_P(EachLostAnswer, VehicleRecordsAfterALostAnswerTest,
                         ::testing::ValuesIn(kLostAnswerRuns),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kmr4150::mcu::test
