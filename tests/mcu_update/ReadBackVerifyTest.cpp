// kmr4150-mcu-update --verify against the simulated MCU: the flash read back and compared with
// an image without a write, the MCU brought back to where it was, the trust rules of an update,
// and what a match or a difference leaves in the vehicle's record.

#include <signal.h>

#include "VehicleUpdaterFixture.h"
#include "mcu_update_cli/ExitStatus.h"
#include "mcu_update_cli/Sha256.h"

namespace kmr4150::mcu::test {
namespace {

using mcusim::Fault;
using mcusim::FaultKind;
using mcusim::McuCommand;
using mcusim::McuMode;

class ReadBackVerifyTest : public VehicleUpdaterTest {
 protected:
  // What --info answers for "Runs the image".
  std::string RunsImage(const std::string& image) {
    const UpdaterRun info = Run({"--json", "--info", image});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    return info.Json()["runs_image"];
  }

  // The requests that change the flash or prepare it to be changed.
  unsigned FlashChanges() const {
    return mcu_.RequestsSeen(McuCommand::kAuthoriseUpdate) +
           mcu_.RequestsSeen(McuCommand::kEraseFlash) + mcu_.RequestsSeen(McuCommand::kWriteFlash) +
           mcu_.RequestsSeen(McuCommand::kFinishUpdate);
  }
};

TEST_F(ReadBackVerifyTest, MatchesTheFlashedImageWithoutWritingAndRestoresYes) {
  const TestImage image(kImageSize, 4);
  const std::string path = PutImage(image.Bytes());
  ASSERT_EQ(Run({path}).exitCode, 0);
  const unsigned changes = FlashChanges();
  const unsigned reboots = mcu_.Reboots();
  const std::vector<std::uint8_t> flash = mcu_.Flash();

  const UpdaterRun verified = Run({"--verify", path});
  EXPECT_EQ(verified.exitCode, 0) << verified.err;
  EXPECT_EQ(verified.out, "the flash of the MCU on " + mcu_.DevicePath() + " matches " + path +
                              " (3 blocks from 0x08010000 read back)\n");
  EXPECT_EQ(FlashChanges(), changes);
  EXPECT_EQ(mcu_.Flash(), flash);
  // Switched to update mode to answer the reads, and restarted into its application.
  EXPECT_EQ(mcu_.RequestsSeen(McuCommand::kReadFlash), 3u + 3u);
  EXPECT_EQ(mcu_.Reboots(), reboots + 1);
  EXPECT_EQ(mcu_.Mode(), McuMode::kApplication);

  // The record lost (or never written through this state folder): a match proves it again.
  std::filesystem::remove(McuRecordPath());
  EXPECT_EQ(RunsImage(path), "unknown");
  ASSERT_EQ(Run({"--verify", path}).exitCode, 0);
  EXPECT_EQ(RunsImage(path), "yes");
  const history::RecordRead record = State().Record(kSerial);
  ASSERT_EQ(record.status, history::RecordRead::Status::kRead) << record.reason;
  ASSERT_TRUE(record.record.lastUpdate);
  EXPECT_EQ(record.record.lastUpdate->sha256, updater::Sha256Hex(image.Bytes()));
  ASSERT_TRUE(record.record.lastUpdate->mcuDeviceInformation);
  EXPECT_EQ((*record.record.lastUpdate->mcuDeviceInformation)[3], kSerial);
  EXPECT_EQ(HistoryResults(), (std::vector<std::string>{"updated", "updated", "updated"}));
  const UpdaterRun history = Run({"--history"});
  EXPECT_NE(history.out.find("  verify: matches  " + path), std::string::npos) << history.out;
  EXPECT_EQ(journal_.size(), 3u);
}

// Images that differ from the flash in chosen blocks: their number and the first one's address.
TEST_F(ReadBackVerifyTest, ReportsTheBlocksThatDiffer) {
  struct Case {
    const char* name;
    std::vector<std::size_t> changedOffsets;  // image offsets whose byte is changed
    unsigned differing;
    const char* first;
  };
  const Case cases[] = {
      {"the last byte of the short last block", {kImageSize - 1}, 1, "0x08010800"},
      {"two bytes of the second block",
       {kApplicationOffset + 1024, kApplicationOffset + 2047},
       1,
       "0x08010400"},
      {"the first and the last block", {kApplicationOffset, kImageSize - 1}, 2, "0x08010000"},
  };
  const TestImage flashed(kImageSize, 4);
  ASSERT_EQ(Run({PutImage(flashed.Bytes())}).exitCode, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = flashed.Bytes();
    for (const std::size_t offset : c.changedOffsets) bytes[offset] ^= 0x5A;
    const std::string path = PutImage(bytes, "other.bin");
    const UpdaterRun text = Run({"--quiet", "--verify", path});
    EXPECT_EQ(text.exitCode, updater::kExitReadBackDiffers);
    EXPECT_EQ(text.out, "");
    EXPECT_EQ(text.err, "kmr4150-mcu-update: the flash of the MCU on " + mcu_.DevicePath() +
                            " does not match: " + std::to_string(c.differing) +
                            " of 3 blocks differ from " + path + ", the first at " + c.first +
                            "\n");

    const UpdaterRun json = Run({"--json", "--verify", path});
    EXPECT_EQ(json.exitCode, updater::kExitReadBackDiffers);
    const auto report = json.Json();
    EXPECT_EQ(report["command"], "verify");
    EXPECT_EQ(report["matches"], false);
    EXPECT_EQ(report["blocks"], (nlohmann::json{{"total", 3},
                                                {"compared", 3},
                                                {"differing", c.differing},
                                                {"first_differing_address", c.first}}));
    EXPECT_EQ(report["result"]["name"], "readback_differs");
    EXPECT_EQ(report["result"]["recorded"], true);
    EXPECT_EQ(report["switched_to_update_mode"], true);
    EXPECT_EQ(report["mcu_after"]["mode"], "application");
    EXPECT_EQ(report["mcu_state"]["state"], "unchanged");
  }
  EXPECT_TRUE(FlashHolds(flashed.Bytes()));
  // Another image's difference says nothing of the recorded one.
  EXPECT_EQ(RunsImage(PutImage(flashed.Bytes())), "yes");
}

// The recorded image no longer in the flash (written by another client of the library): the
// read-back shows it, and the record no longer vouches for it.
TEST_F(ReadBackVerifyTest, ADifferenceFromTheRecordedImageEndsItsYes) {
  const TestImage recorded(kImageSize, 4);
  const std::string path = PutImage(recorded.Bytes());
  ASSERT_EQ(Run({path}).exitCode, 0);
  ASSERT_EQ(RunsImage(path), "yes");
  std::vector<std::uint8_t> elsewhere = mcu_.Flash();
  elsewhere[kApplicationOffset + 1500] ^= 1;
  mcu_.LoadFlash(elsewhere);

  EXPECT_EQ(Run({"--verify", path}).exitCode, updater::kExitReadBackDiffers);
  EXPECT_EQ(RunsImage(path), "unknown");
  const history::RecordRead record = State().Record(kSerial);
  ASSERT_TRUE(record.record.flashChangedSince);
  EXPECT_EQ(record.record.flashChangedSince->result, "readback_differs");
}

// The JSON document of a match, field by field.
TEST_F(ReadBackVerifyTest, TheJsonDocumentOfAMatch) {
  const MinisignTestKey key;
  Trust(key);
  const TestImage image(kImageSize, 6);
  const std::string path = PutImage(image.Bytes());
  files::ScratchFolder::Put(
      path + ".minisig",
      key.Sign(image.Bytes(), MinisignTestKey::Form::kPrehashed, "release 7").File());
  ASSERT_EQ(Run({path}).exitCode, 0);
  std::filesystem::remove(McuRecordPath());

  const UpdaterRun run = Run({"--json", "--verify", path});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const auto report = run.Json();
  EXPECT_EQ(report["format"], "kmr4150-mcu-update 1");
  EXPECT_EQ(report["command"], "verify");
  EXPECT_EQ(report["device"], mcu_.DevicePath());
  EXPECT_EQ(report["image"]["path"], path);
  EXPECT_EQ(report["image"]["size"], kImageSize);
  EXPECT_EQ(report["image"]["sha256"], updater::Sha256Hex(image.Bytes()));
  EXPECT_EQ(report["image"]["signature"]["key_id"], key.IdText());
  EXPECT_EQ(report["image"]["signature"]["trusted_comment"], "release 7");
  EXPECT_EQ(report["mcu_before"]["mode"], "application");
  EXPECT_EQ(report["mcu_after"]["mode"], "application");
  EXPECT_EQ(report["switched_to_update_mode"], true);
  EXPECT_EQ(
      report["blocks"],
      (nlohmann::json{
          {"total", 3}, {"compared", 3}, {"differing", 0}, {"first_differing_address", nullptr}}));
  EXPECT_EQ(report["matches"], true);
  EXPECT_EQ(report["retries"], 0);
  EXPECT_EQ(report["result"]["status"], 0);
  EXPECT_EQ(report["result"]["name"], "updated");
  EXPECT_EQ(report["result"]["recorded"], true);
  EXPECT_EQ(report["mcu_state"]["state"], "unchanged");
  EXPECT_EQ(report["mcu_state"]["advice"], nullptr);
  // The message went to standard error, beside the document.
  EXPECT_NE(run.err.find(" matches " + path), std::string::npos) << run.err;
  const history::RecordRead record = State().Record(kSerial);
  ASSERT_TRUE(record.record.lastUpdate);
  EXPECT_EQ(record.record.lastUpdate->signerKeyId, key.IdText());
}

// The trust rules of an update hold before a match can count: a refused image never reaches
// the MCU, and nothing is recorded for it but its line.
TEST_F(ReadBackVerifyTest, AnImageAnUpdateWouldRefuseIsRefusedBeforeTheMcu) {
  Trust(MinisignTestKey());
  const TestImage image(kImageSize, 6);
  const std::string path = PutImage(image.Bytes());
  const MinisignTestKey stranger;
  struct Case {
    const char* name;
    std::optional<std::string> signature;  // none: no signature file
    int exitCode;
  };
  const Case cases[] = {
      {"unsigned", std::nullopt, updater::kExitUnsigned},
      {"signed by a key that is not trusted", stranger.Sign(image.Bytes()).File(),
       updater::kExitUnknownKey},
      {"no minisign signature", "not a signature\n", updater::kExitSignatureUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path + ".minisig");
    if (c.signature) files::ScratchFolder::Put(path + ".minisig", *c.signature);
    const auto received = mcu_.WireTraffic().bytesReceived;
    const UpdaterRun run = Run({"--json", "--verify", path});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(mcu_.WireTraffic().bytesReceived, received);
    EXPECT_EQ(run.Json()["matches"], nullptr);
    EXPECT_EQ(run.Json()["mcu_state"]["state"], "untouched");
  }
  EXPECT_EQ(State().Record(kSerial).status, history::RecordRead::Status::kNone);
}

// An MCU already in update mode (an update stopped before its erase) is read there and left
// there: --restart, as the report says, is the owner's choice.
TEST_F(ReadBackVerifyTest, AnMcuInUpdateModeIsReadWhereItStands) {
  mcusim::SimulatedMcuOptions options = QuickMcu();
  options.mcu.initialMode = McuMode::kUpdate;
  options.mcu.initiallyFinished = true;
  mcusim::SimulatedMcu mcu(options);
  const TestImage image(kImageSize, 3);
  mcu.LoadFlash(image.Bytes());
  mcu.Start();
  const UpdaterRun run = Run({"--json", "--verify", PutImage(image.Bytes())}, &mcu);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.Json()["switched_to_update_mode"], false);
  EXPECT_EQ(run.Json()["mcu_state"]["state"], "update_mode");
  EXPECT_EQ(mcu.RequestsSeen(McuCommand::kEnterUpdateMode), 0u);
  EXPECT_EQ(mcu.Reboots(), 0u);
  EXPECT_EQ(mcu.Mode(), McuMode::kUpdate);
  mcu.Stop();
}

// A read-back that does not come: tried again with --retries, else status 7, and the MCU is
// restarted either way.
TEST_F(ReadBackVerifyTest, AReadBackThatDoesNotComeIsTriedAgainOrReported) {
  const TestImage image(kImageSize, 4);
  const std::string path = PutImage(image.Bytes());
  ASSERT_EQ(Run({path}).exitCode, 0);
  std::filesystem::remove(McuRecordPath());
  // The update's own read-back took the first three requests.
  mcu_.AddFault({.command = McuCommand::kReadFlash,
                 .kind = FaultKind::kDropAnswer,
                 .firstRequest = 5,
                 .requests = 1});
  {
    const auto shortWaits = clock_.ShortenAnswerWaits(std::chrono::milliseconds(50));
    const UpdaterRun failed = Run({"--verify", path});
    EXPECT_EQ(failed.exitCode, updater::kExitVerifyFailed);
    EXPECT_NE(failed.err.find("Reading back failed: the block at 0x08010400 could not be read back "
                              "from the MCU on " +
                              mcu_.DevicePath() + " (code -25; 1 of 3 blocks of " + path +
                              " compared): the MCU runs its application; nothing on it was "
                              "changed."),
              std::string::npos)
        << failed.err;
  }
  EXPECT_EQ(mcu_.Mode(), McuMode::kApplication);
  EXPECT_EQ(State().Record(kSerial).status, history::RecordRead::Status::kNone);

  mcu_.AddFault({.command = McuCommand::kReadFlash,
                 .kind = FaultKind::kFlipBit,
                 .firstRequest = 8,
                 .requests = 1});
  const UpdaterRun retried = Run({"--json", "--retries", "1", "--verify", path});
  EXPECT_EQ(retried.exitCode, 0) << retried.err;
  EXPECT_EQ(retried.Json()["retries"], 1);
}

// A stop at any moment of the read-back: it ends after the answer in flight, the MCU is
// restarted into its application (as --restart would bring it back), nothing was written, and
// nothing is recorded as proof.
TEST_F(ReadBackVerifyTest, AStopLeavesTheMcuInItsApplication) {
  struct Moment {
    const char* name;
    unsigned answerWait;  // the stop comes during this answer wait, counted from 1
    unsigned compared;
  };
  // The answer waits: four queries after connecting (mode, device information, device text,
  // finish state), the switch's mode query, switch, (pause), mode query, then a read per block.
  const Moment moments[] = {
      {"the queries after connecting", 2, 0},
      {"the switch, before its pause", 6, 0},
      {"the second block's read", 9, 2},
  };
  const TestImage image(kImageSize, 4);
  const std::string path = PutImage(image.Bytes());
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    mcusim::SimulatedMcuOptions options = QuickMcu();
    options.mcu.initiallyFinished = true;  // its flash holds a finished update
    mcusim::SimulatedMcu mcu(options);
    mcu.LoadFlash(image.Bytes());
    mcu.Start();
    stop_ = std::make_unique<StopRequest>();
    unsigned waits = 0;
    clock_.OnAnswerWait([&](std::uint32_t) {
      if (++waits == moment.answerWait) stop_->Request(SIGTERM);
    });
    const UpdaterRun run = Run({"--json", "--verify", path}, &mcu);
    clock_.OnAnswerWait(nullptr);
    EXPECT_EQ(run.exitCode, updater::kExitTerminated) << run.err;
    const auto report = run.Json();
    EXPECT_EQ(report["blocks"]["compared"], moment.compared);
    EXPECT_EQ(report["matches"], nullptr);
    EXPECT_EQ(report["mcu_state"]["state"], "unchanged");
    EXPECT_EQ(report["mcu_after"]["mode"], "application");
    EXPECT_EQ(mcu.Mode(), McuMode::kApplication);
    EXPECT_EQ(mcu.Reboots(), mcu.RequestsSeen(McuCommand::kEnterUpdateMode));
    EXPECT_EQ(mcu.RequestsSeen(McuCommand::kEraseFlash) + mcu.RequestsSeen(McuCommand::kWriteFlash),
              0u);
    EXPECT_NE(run.err.find("stopped by SIGTERM during the read-back"), std::string::npos)
        << run.err;
    mcu.Stop();
  }
  EXPECT_EQ(State().Record(kSerial).status, history::RecordRead::Status::kNone);
}

// What the command line or the image itself refuses never reaches the MCU.
TEST_F(ReadBackVerifyTest, ABadCommandLineOrImageIsRefusedBeforeTheMcu) {
  const std::string path = PutImage(TestImage(kImageSize, 1).Bytes());
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--verify", path, path},
        {path, "--verify", path},
        {"--verify", path, "--info"},
        {"--restart", "--verify", path},
        {"--verify"}}) {
    EXPECT_EQ(Run(arguments).exitCode, updater::kExitUsage) << arguments.back();
  }
  const std::string bootLoaderOnly = PutImage(TestImage(kApplicationOffset, 1).Bytes(), "64k.bin");
  const UpdaterRun tooShort = Run({"--verify", bootLoaderOnly});
  EXPECT_EQ(tooShort.exitCode, updater::kExitBadImage);
  EXPECT_NE(tooShort.err.find("has no application area"), std::string::npos) << tooShort.err;
  EXPECT_EQ(mcu_.WireTraffic().bytesReceived, 0u);
}

}  // namespace
}  // namespace kmr4150::mcu::test
