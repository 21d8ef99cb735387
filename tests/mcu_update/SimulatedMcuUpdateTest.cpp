// Whole updates through the exported functions against the simulated MCU on a
// pseudo-terminal, with and without spoiled answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "KMR4150_MCU_Update.h"
#include "LibraryOverrides.h"
#include "TestClock.h"
#include "TestImage.h"
#include "mcu_sim/SimulatedMcu.h"

namespace kmr4150::mcu::test {
namespace {

using mcusim::Fault;
using mcusim::FaultKind;
using mcusim::McuCommand;
using mcusim::McuMode;
using mcusim::SimulatedMcu;
using mcusim::SimulatedMcuOptions;

constexpr std::size_t kBlock = 1024;
// Where the image's parts lie, as the image format fixes them (in place of the library's own).
constexpr std::uint32_t kInfoBlockOffset = 0xFFE0;
constexpr std::uint32_t kApplicationOffset = 0x10000;
// The real answer time-out, so that no answered step is ever cut short; only the erase's
// 20 s wait is shortened.
constexpr int kLongestWaitMs = 2000;

SimulatedMcuOptions QuickMcu() {
  SimulatedMcuOptions options;
  options.mcu.eraseDuration = std::chrono::milliseconds(20);
  options.mcu.flashSize = 128 * 1024;
  return options;
}

class SimulatedMcuUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mcu::OverrideClock(&clock_);
    mcu::OverrideSerialDevicePath(mcu_.DevicePath());
    mcu_.Start();
  }

  void TearDown() override {
    MCU_Update_Disconnect();
    mcu_.Stop();
    EXPECT_EQ(mcu_.Failure(), "");
    mcu::OverrideClock(nullptr);
  }

  void ConnectAndLoad(const TestImage& image) {
    ASSERT_EQ(MCU_Update_Connect(), 1);
    char version[9] = {};
    ASSERT_EQ(MCU_Update_LoadBinFile(image.Path().c_str(), version, sizeof version), 1);
  }

  static void WriteRemainingBlocks() {
    int percent = 0;
    while (MCU_Update_IsUpdateFinish(&percent) == 0) ASSERT_EQ(MCU_Update_DoUpdate(), 1);
  }

  static void VerifyRemainingBlocks() {
    int percent = 0;
    while (MCU_Update_IsCheckFinish(&percent) == 0) ASSERT_EQ(MCU_Update_DoCheck(), 1);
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
    const std::size_t padded =
        kApplicationOffset + (bytes.size() - kApplicationOffset + kBlock - 1) / kBlock * kBlock;
    EXPECT_TRUE(std::all_of(flash.begin() + static_cast<std::ptrdiff_t>(bytes.size()),
                            flash.begin() + static_cast<std::ptrdiff_t>(padded),
                            [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(flash.begin() + static_cast<std::ptrdiff_t>(padded), flash.end(),
                            [](auto b) { return b == 0xFF; }));
  }

  TestClock clock_{std::chrono::milliseconds(kLongestWaitMs)};
  SimulatedMcu mcu_{QuickMcu()};
};

TEST_F(SimulatedMcuUpdateTest, CompleteUpdateFromApplicationModeLeavesTheImageInFlash) {
  const TestImage image(kApplicationOffset + 1500);
  ConnectAndLoad(image);

  ASSERT_EQ(MCU_Update_EnterUpdateModeAndEraseFlash(), 1);
  EXPECT_EQ(clock_.LongSleeps(), (std::vector<std::uint32_t>{5000, 200}))
      << "the pauses after the mode switch and the erase";
  ASSERT_EQ(MCU_Update_Start(), 1);
  EXPECT_EQ(MCU_Update_DoUpdate(), 1);
  EXPECT_EQ(MCU_Update_DoUpdate(), 1);
  EXPECT_EQ(MCU_Update_DoUpdate(), -22);
  ASSERT_EQ(MCU_Update_Check_Start(), 1);
  EXPECT_EQ(MCU_Update_DoCheck(), 1);
  EXPECT_EQ(MCU_Update_DoCheck(), 1);
  EXPECT_EQ(MCU_Update_DoCheck(), -22);
  int percent = 0;
  EXPECT_EQ(MCU_Update_IsCheckFinish(&percent), 1);
  EXPECT_EQ(percent, 100);
  ASSERT_EQ(MCU_Update_Finish(), 1);
  EXPECT_TRUE(mcu_.Finished());
  ASSERT_EQ(MCU_Update_Reboot(), 1);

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
  ASSERT_EQ(MCU_Update_EnterUpdateModeAndEraseFlash(), 1);
  ASSERT_EQ(MCU_Update_Start(), 1);
  WriteRemainingBlocks();

  char version[9] = {};
  ASSERT_EQ(MCU_Update_LoadBinFile(other.Path().c_str(), version, sizeof version), 1);
  ASSERT_EQ(MCU_Update_Check_Start(), 1);
  EXPECT_EQ(MCU_Update_DoCheck(), -23);
  int percent = -1;
  EXPECT_EQ(MCU_Update_IsCheckFinish(&percent), 0);
  EXPECT_EQ(percent, 0) << "a failed block must not advance the pass";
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

Fault PlannedFault(McuCommand command, FaultKind kind, unsigned request = 1) {
  Fault planned;
  planned.command = command;
  planned.kind = kind;
  planned.firstRequest = request;
  planned.lateBy = std::chrono::milliseconds(kLongestWaitMs + 300);
  return planned;
}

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
  mcu_.AddFault(param.fault);
  ConnectAndLoad(image);

  const std::function<int()> stageExport[] = {MCU_Update_EnterUpdateModeAndEraseFlash,
                                              MCU_Update_DoUpdate, MCU_Update_DoCheck,
                                              MCU_Update_Finish};
  const auto& atStage = stageExport[static_cast<int>(param.stage)];
  if (param.stage > Stage::kEnterAndErase) {
    ASSERT_EQ(MCU_Update_EnterUpdateModeAndEraseFlash(), 1);
  }
  if (param.stage >= Stage::kWriteBlock) {
    ASSERT_EQ(MCU_Update_Start(), 1);
  }
  if (param.stage > Stage::kWriteBlock) WriteRemainingBlocks();
  if (param.stage >= Stage::kVerifyBlock) {
    ASSERT_EQ(MCU_Update_Check_Start(), 1);
  }
  if (param.stage > Stage::kVerifyBlock) VerifyRemainingBlocks();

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
    ASSERT_EQ(MCU_Update_Start(), 1);
  }
  if (param.stage <= Stage::kWriteBlock) WriteRemainingBlocks();
  if (param.stage < Stage::kVerifyBlock) {
    ASSERT_EQ(MCU_Update_Check_Start(), 1);
  }
  if (param.stage <= Stage::kVerifyBlock) VerifyRemainingBlocks();
  if (param.stage < Stage::kFinish) {
    ASSERT_EQ(MCU_Update_Finish(), 1);
  }
  ASSERT_EQ(MCU_Update_Reboot(), 1);
  ExpectFlashHolds(image);
  EXPECT_EQ(mcu_.Mode(), McuMode::kApplication);
}

INSTANTIATE_TEST_SUITE_P(EachFaultKind, SpoiledAnswerTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kmr4150::mcu::test
