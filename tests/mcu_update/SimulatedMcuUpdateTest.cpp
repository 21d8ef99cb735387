// Whole updates through the exported functions (the methods of a library of the test's own)
// against the simulated MCU on a pseudo-terminal, with and without spoiled answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "SimulatedMcuFixture.h"
#include "TestClock.h"
#include "TestImage.h"
#include "UpdateLibrary.h"

namespace kmr4150::mcu::test {
namespace {

using mcusim::Fault;
using mcusim::FaultKind;
using mcusim::McuCommand;
using mcusim::McuMode;

constexpr std::size_t kBlock = 1024;
// Where the image's parts lie, as the image format fixes them (in place of the library's own).
constexpr std::uint32_t kInfoBlockOffset = 0xFFE0;
constexpr std::uint32_t kApplicationOffset = 0x10000;
// The real answer time-out, so that no answered step is ever cut short; only the erase's
// 20 s wait is shortened.
constexpr int kLongestWaitMs = 2000;

class SimulatedMcuUpdateTest : public SimulatedMcuFixture {
 protected:
  void TearDown() override {
    library_.Disconnect();
    SimulatedMcuFixture::TearDown();
  }

  void ConnectAndLoad(const TestImage& image) {
    ASSERT_EQ(library_.Connect(), 1);
    char version[9] = {};
    ASSERT_EQ(library_.LoadBinFile(image.Path().c_str(), version, sizeof version), 1);
  }

  // Goes on from whatever block the library has reached, and writes nothing if the pass is already
  // complete. The ASSERT leaves the loop on the first error; otherwise a block that kept failing
  // would be tried for ever.
  void WriteRemainingBlocks() {
    int percent = 0;
    while (library_.IsUpdateFinish(&percent) == 0) ASSERT_EQ(library_.DoUpdate(), 1);
  }

  void VerifyRemainingBlocks() {
    int percent = 0;
    while (library_.IsCheckFinish(&percent) == 0) ASSERT_EQ(library_.DoCheck(), 1);
  }

  // The flash holds the information block and the application area of `image`, the last
  // block padded with zeros, and nothing was written beyond it.
  void ExpectFlashHolds(const TestImage& image) const {
    const std::vector<std::uint8_t> flash = mcu_.Flash();
    const std::vector<std::uint8_t>& bytes = image.Bytes();
    EXPECT_TRUE(std::equal(bytes.begin() + kInfoBlockOffset, bytes.begin() + kInfoBlockOffset + 16,
                           flash.begin() + kInfoBlockOffset));
    EXPECT_TRUE(std::equal(bytes.begin() + kApplicationOffset, bytes.end(),
                           flash.begin() + kApplicationOffset));
    // Rounds the application area up to whole blocks: 1500 bytes give (1500 + 1023) / 1024 = 2
    // blocks, so 548 zeros follow the data up to offset 2048 of the area. With an exact multiple
    // the zero range is empty and its check passes.
    const std::size_t padded =
        kApplicationOffset + (bytes.size() - kApplicationOffset + kBlock - 1) / kBlock * kBlock;
    EXPECT_TRUE(std::all_of(flash.begin() + static_cast<std::ptrdiff_t>(bytes.size()),
                            flash.begin() + static_cast<std::ptrdiff_t>(padded),
                            [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(flash.begin() + static_cast<std::ptrdiff_t>(padded), flash.end(),
                            [](auto b) { return b == 0xFF; }));
  }

  TestClock clock_{std::chrono::milliseconds(kLongestWaitMs)};
  UpdateLibrary library_{{.devicePath = mcu_.DevicePath(), .clock = &clock_}};
};

TEST_F(SimulatedMcuUpdateTest, CompleteUpdateFromApplicationModeLeavesTheImageInFlash) {
  const TestImage image(kApplicationOffset + 1500);
  ConnectAndLoad(image);

  ASSERT_EQ(library_.EnterUpdateModeAndEraseFlash(), 1);
  EXPECT_EQ(clock_.LongSleeps(), (std::vector<std::uint32_t>{5000, 200}))
      << "the pauses after the mode switch and the erase";
  ASSERT_EQ(library_.Start(), 1);
  EXPECT_EQ(library_.DoUpdate(), 1);
  EXPECT_EQ(library_.DoUpdate(), 1);
  // Both blocks are written, so another call is refused, and the write count below shows that it
  // sent no further write request. The same goes for the third DoCheck and the read count.
  EXPECT_EQ(library_.DoUpdate(), -22);
  ASSERT_EQ(library_.CheckStart(), 1);
  EXPECT_EQ(library_.DoCheck(), 1);
  EXPECT_EQ(library_.DoCheck(), 1);
  EXPECT_EQ(library_.DoCheck(), -22);
  int percent = 0;
  EXPECT_EQ(library_.IsCheckFinish(&percent), 1);
  EXPECT_EQ(percent, 100);
  ASSERT_EQ(library_.Finish(), 1);
  EXPECT_TRUE(mcu_.Finished());
  ASSERT_EQ(library_.Reboot(), 1);

  ExpectFlashHolds(image);
  EXPECT_EQ(mcu_.Mode(), McuMode::kApplication);
  EXPECT_EQ(mcu_.Reboots(), 1u);
  // Two application blocks and the information block; each block read back once.
  EXPECT_EQ(mcu_.RequestsSeen(McuCommand::kWriteFlash), 3u);
  EXPECT_EQ(mcu_.RequestsSeen(McuCommand::kReadFlash), 2u);
  EXPECT_EQ(mcu_.FramesRejected(), 0u);
}

TEST_F(SimulatedMcuUpdateTest, VerifyReportsABlockTheMcuHoldsDifferently) {
  const TestImage written(kApplicationOffset + 2 * kBlock, 1);
  const TestImage other(kApplicationOffset + 2 * kBlock, 2);
  ConnectAndLoad(written);
  ASSERT_EQ(library_.EnterUpdateModeAndEraseFlash(), 1);
  ASSERT_EQ(library_.Start(), 1);
  WriteRemainingBlocks();

  char version[9] = {};
  // Loading replaces only the library's image; the flash keeps the first one, so the verify
  // compares the two.
  ASSERT_EQ(library_.LoadBinFile(other.Path().c_str(), version, sizeof version), 1);
  ASSERT_EQ(library_.CheckStart(), 1);
  EXPECT_EQ(library_.DoCheck(), -23);
  // Starts at -1 so that the 0 expected below must have been stored by the call.
  int percent = -1;
  EXPECT_EQ(library_.IsCheckFinish(&percent), 0);
  EXPECT_EQ(percent, 0) << "a failed block must not advance the pass";
}

// The flash holds the written image; the image loaded for the verify differs from it in one
// byte. The blocks before that byte verify, its block fails with the verify's code and the
// pass stays on it.
TEST_F(SimulatedMcuUpdateTest, VerifyCatchesASingleWrongByte) {
  // Two full blocks and a short one of 500 bytes.
  const TestImage written(kApplicationOffset + 2 * kBlock + 500, 3);
  ConnectAndLoad(written);
  ASSERT_EQ(library_.EnterUpdateModeAndEraseFlash(), 1);
  ASSERT_EQ(library_.Start(), 1);
  WriteRemainingBlocks();

  struct Row {
    const char* where;
    std::size_t offset;  // in the application area
    std::uint32_t block;
  };
  // The area is 2 * 1024 + 500 = 2548 bytes, so its last byte is at offset 2547. The rows probe
  // both sides of a block boundary and the end of the short block, where a comparison that is off
  // by one would miss the difference.
  const Row rows[] = {{"first byte of a block", kBlock, 1},
                      {"last byte of a full block", kBlock - 1, 0},
                      {"last byte of the short final block", 2 * kBlock + 499, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    std::vector<std::uint8_t> bytes = written.Bytes();
    // Flipping one bit makes the byte differ whatever its value was.
    bytes[kApplicationOffset + row.offset] ^= 0x01;
    const std::string path = ::testing::TempDir() + "kmr_verify_one_byte.bin";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadBinFile reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    char version[9] = {};
    ASSERT_EQ(library_.LoadBinFile(path.c_str(), version, sizeof version), 1);
    std::filesystem::remove(path);

    // Starts the pass again at block 0, although the row before left it on the block that failed.
    ASSERT_EQ(library_.CheckStart(), 1);
    for (std::uint32_t block = 0; block < row.block; ++block) {
      ASSERT_EQ(library_.DoCheck(), 1) << "block " << block;
    }
    EXPECT_EQ(library_.DoCheck(), kMcuBlockRefused);
    int percent = -1;
    EXPECT_EQ(library_.IsCheckFinish(&percent), 0);
    // Counts the bytes of the blocks verified so far, rounded down: block 1 gives 102400 / 2548 =
    // 40 and block 2 gives 204800 / 2548 = 80.
    EXPECT_EQ(percent, static_cast<int>(row.block * kBlock * 100 / (2 * kBlock + 500)));
  }
}

// The export that meets the spoiled answer, and what it must return the first time and
// when called again.
enum class Stage { kEnterAndErase, kWriteBlock, kVerifyBlock, kFinish };

struct FaultCase {
  const char* name;
  Fault fault;
  Stage stage;
  int firstResult;
  int secondResult;
};

void PrintTo(const FaultCase& faultCase, std::ostream* out) { *out << faultCase.name; }

// The request number counts requests of that command alone, starting at 1. The delay of 2300 ms is
// set for every kind and exceeds the longest wait by 300 ms, so a late answer misses its call.
Fault PlannedFault(McuCommand command, FaultKind kind, unsigned request = 1) {
  Fault planned;
  planned.command = command;
  planned.kind = kind;
  planned.firstRequest = request;
  planned.lateBy = std::chrono::milliseconds(kLongestWaitMs + 300);
  return planned;
}

// The code depends on the step that misses its answer, not on how the answer was spoiled: a write
// gives -23 for a dropped, flipped, short or late one. Noise ahead of a good answer does no harm,
// hence 1 at once. The image has two blocks, so the third write request is the information block,
// which Finish sends.
const FaultCase kFaultCases[] = {
    {"DroppedWriteAnswer", PlannedFault(McuCommand::kWriteFlash, FaultKind::kDropAnswer),
     Stage::kWriteBlock, -23, 1},
    {"FlippedWriteAnswer", PlannedFault(McuCommand::kWriteFlash, FaultKind::kFlipBit),
     Stage::kWriteBlock, -23, 1},
    {"ShortWriteAnswer", PlannedFault(McuCommand::kWriteFlash, FaultKind::kWrongLength),
     Stage::kWriteBlock, -23, 1},
    {"LateWriteAnswer", PlannedFault(McuCommand::kWriteFlash, FaultKind::kLateAnswer),
     Stage::kWriteBlock, -23, 1},
    {"NoiseBeforeWriteAnswer", PlannedFault(McuCommand::kWriteFlash, FaultKind::kNoiseBefore),
     Stage::kWriteBlock, 1, 1},
    {"DroppedReadAnswer", PlannedFault(McuCommand::kReadFlash, FaultKind::kDropAnswer),
     Stage::kVerifyBlock, -25, 1},
    {"FlippedReadAnswer", PlannedFault(McuCommand::kReadFlash, FaultKind::kFlipBit),
     Stage::kVerifyBlock, -25, 1},
    {"ShortReadAnswer", PlannedFault(McuCommand::kReadFlash, FaultKind::kWrongLength),
     Stage::kVerifyBlock, -25, 1},
    {"NoiseBeforeReadAnswer", PlannedFault(McuCommand::kReadFlash, FaultKind::kNoiseBefore),
     Stage::kVerifyBlock, 1, 1},
    {"LateFirstModeAnswer", PlannedFault(McuCommand::kQueryMode, FaultKind::kLateAnswer),
     Stage::kEnterAndErase, -1, 1},
    {"DroppedSwitchAnswer", PlannedFault(McuCommand::kEnterUpdateMode, FaultKind::kDropAnswer),
     Stage::kEnterAndErase, -21, 1},
    {"ShortAuthorisationAnswer",
     PlannedFault(McuCommand::kAuthoriseUpdate, FaultKind::kWrongLength), Stage::kEnterAndErase,
     -23, 1},
    {"DroppedEraseAnswer", PlannedFault(McuCommand::kEraseFlash, FaultKind::kDropAnswer),
     Stage::kEnterAndErase, -22, 1},
    {"DroppedInformationBlockAnswer",
     PlannedFault(McuCommand::kWriteFlash, FaultKind::kDropAnswer, 3), Stage::kFinish, -3, 1},
    {"FlippedFinishAnswer", PlannedFault(McuCommand::kFinishUpdate, FaultKind::kFlipBit),
     Stage::kFinish, -1, 1},
    {"ShortFinishStateAnswer", PlannedFault(McuCommand::kQueryFinishState, FaultKind::kWrongLength),
     Stage::kFinish, -2, 1},
};

class SpoiledAnswerTest : public SimulatedMcuUpdateTest,
                          public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SpoiledAnswerTest, StepFailsWithItsCodeAndSucceedsWhenCalledAgain) {
  const FaultCase& param = GetParam();
  const TestImage image(kApplicationOffset + 2 * kBlock);
  // Planted before the first request, yet the earlier stages pass, because the fault waits for the
  // command and request number that belong to the stage under test.
  mcu_.AddFault(param.fault);
  ConnectAndLoad(image);

  // In the order of Stage's values, which index this array and are compared below as the order of
  // the steps.
  const std::function<int()> stageExport[] = {
      [this] { return library_.EnterUpdateModeAndEraseFlash(); },
      [this] { return library_.DoUpdate(); }, [this] { return library_.DoCheck(); },
      [this] { return library_.Finish(); }};
  const auto& atStage = stageExport[static_cast<int>(param.stage)];
  // Brings the update up to the stage under test without making that stage's own call. Start and
  // CheckStart are not stages themselves, so they use >= and also run right before the stage that
  // needs them.
  if (param.stage > Stage::kEnterAndErase) {
    ASSERT_EQ(library_.EnterUpdateModeAndEraseFlash(), 1);
  }
  if (param.stage >= Stage::kWriteBlock) {
    ASSERT_EQ(library_.Start(), 1);
  }
  if (param.stage > Stage::kWriteBlock) WriteRemainingBlocks();
  if (param.stage >= Stage::kVerifyBlock) {
    ASSERT_EQ(library_.CheckStart(), 1);
  }
  if (param.stage > Stage::kVerifyBlock) VerifyRemainingBlocks();

  // Read before the call, so that one more answer than this means the late one has gone out.
  const unsigned answeredBefore = mcu_.AnswersSent();
  EXPECT_EQ(atStage(), param.firstResult);
  // A late answer must be out of the way before the next request, or it would be taken
  // as that request's answer.
  if (param.fault.kind == FaultKind::kLateAnswer) {
    ASSERT_TRUE(mcu_.WaitForAnswers(answeredBefore + 1, std::chrono::seconds(5)));
  }
  EXPECT_EQ(atStage(), param.secondResult);

  // Whatever failed on the way, the update can be completed.
  if (param.stage < Stage::kWriteBlock) {
    ASSERT_EQ(library_.Start(), 1);
  }
  // Runs just the steps not yet done: after a write fault the second call has written one block,
  // and the remaining one follows here. After noise both calls succeeded and nothing is left to
  // write.
  if (param.stage <= Stage::kWriteBlock) WriteRemainingBlocks();
  if (param.stage < Stage::kVerifyBlock) {
    ASSERT_EQ(library_.CheckStart(), 1);
  }
  if (param.stage <= Stage::kVerifyBlock) VerifyRemainingBlocks();
  if (param.stage < Stage::kFinish) {
    ASSERT_EQ(library_.Finish(), 1);
  }
  ASSERT_EQ(library_.Reboot(), 1);
  ExpectFlashHolds(image);
  EXPECT_EQ(mcu_.Mode(), McuMode::kApplication);
}

INSTANTIATE_TEST_SUITE_P(EachFaultKind, SpoiledAnswerTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kmr4150::mcu::test
