// Whole updates through the exported functions against the simulated MCU on a
// pseudo-terminal, with and without spoiled answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "KMR4150_MCU_Update.h"
#include "SerialDevicePath.h"
#include "ShortWaitClock.h"
#include "TestImage.h"
#include "mcu_sim/SimulatedMcu.h"

namespace kmr::testing {
namespace {

using mcusim::Fault;
using mcusim::FaultKind;
using mcusim::McuCommand;
using mcusim::McuMode;
using mcusim::SimulatedMcu;
using mcusim::SimulatedMcuOptions;

constexpr std::size_t kBlock = 1024;

SimulatedMcuOptions quickMcu() {
  SimulatedMcuOptions options;
  options.mcu.eraseDuration = std::chrono::milliseconds(20);
  options.mcu.flashSize = 128 * 1024;
  return options;
}

class SimulatedMcuUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mcu::OverrideClock(&clock_);
    mcu::OverrideSerialDevicePath(mcu_.devicePath());
    mcu_.start();
  }

  void TearDown() override {
    MCU_Update_Disconnect();
    mcu_.stop();
    EXPECT_EQ(mcu_.failure(), "");
    mcu::OverrideSerialDevicePath("");
    mcu::OverrideClock(nullptr);
  }

  void connectAndLoad(const TestImage& image) {
    ASSERT_EQ(MCU_Update_Connect(), 1);
    char version[9] = {};
    ASSERT_EQ(MCU_Update_LoadBinFile(image.path().c_str(), version, sizeof version), 1);
  }

  static void writeRemainingBlocks() {
    int percent = 0;
    while (MCU_Update_IsUpdateFinish(&percent) == 0) ASSERT_EQ(MCU_Update_DoUpdate(), 1);
  }

  static void verifyRemainingBlocks() {
    int percent = 0;
    while (MCU_Update_IsCheckFinish(&percent) == 0) ASSERT_EQ(MCU_Update_DoCheck(), 1);
  }

  // The flash holds the information block and the application area of `image`, the last
  // block padded with zeros, and nothing was written beyond it.
  void expectFlashHolds(const TestImage& image) const {
    const std::vector<std::uint8_t> flash = mcu_.flash();
    const std::vector<std::uint8_t>& bytes = image.bytes();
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

  ShortWaitClock clock_;
  SimulatedMcu mcu_{quickMcu()};
};

TEST_F(SimulatedMcuUpdateTest, CompleteUpdateFromApplicationModeLeavesTheImageInFlash) {
  const TestImage image(kApplicationOffset + 1500);
  connectAndLoad(image);

  ASSERT_EQ(MCU_Update_EnterUpdateModeAndEraseFlash(), 1);
  EXPECT_GE(clock_.skippedMs(), 5200u)
      << "the pauses after the mode switch and the erase were skipped";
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
  EXPECT_TRUE(mcu_.finished());
  ASSERT_EQ(MCU_Update_Reboot(), 1);

  expectFlashHolds(image);
  EXPECT_EQ(mcu_.mode(), McuMode::Application);
  EXPECT_EQ(mcu_.reboots(), 1u);
  // Two application blocks and the information block; each block read back once.
  EXPECT_EQ(mcu_.requestsSeen(McuCommand::WriteFlash), 3u);
  EXPECT_EQ(mcu_.requestsSeen(McuCommand::ReadFlash), 2u);
  EXPECT_EQ(mcu_.framesRejected(), 0u);
}

TEST_F(SimulatedMcuUpdateTest, VerifyReportsABlockTheMcuHoldsDifferently) {
  const TestImage written(kApplicationOffset + 2 * kBlock, 1);
  const TestImage other(kApplicationOffset + 2 * kBlock, 2);
  connectAndLoad(written);
  ASSERT_EQ(MCU_Update_EnterUpdateModeAndEraseFlash(), 1);
  ASSERT_EQ(MCU_Update_Start(), 1);
  writeRemainingBlocks();

  char version[9] = {};
  ASSERT_EQ(MCU_Update_LoadBinFile(other.path().c_str(), version, sizeof version), 1);
  ASSERT_EQ(MCU_Update_Check_Start(), 1);
  EXPECT_EQ(MCU_Update_DoCheck(), -23);
  int percent = -1;
  EXPECT_EQ(MCU_Update_IsCheckFinish(&percent), 0);
  EXPECT_EQ(percent, 0) << "a failed block must not advance the pass";
}

// The export that meets the spoiled answer, and what it must return the first time and
// when called again.
enum class Stage { EnterAndErase, WriteBlock, VerifyBlock, Finish };

struct FaultCase {
  const char* name;
  Fault fault;
  Stage stage;
  int firstResult;
  int secondResult;
};

void PrintTo(const FaultCase& faultCase, std::ostream* out) { *out << faultCase.name; }

Fault fault(McuCommand command, FaultKind kind, unsigned request = 1) {
  Fault planned;
  planned.command = command;
  planned.kind = kind;
  planned.firstRequest = request;
  planned.lateBy = std::chrono::milliseconds(ShortWaitClock::kLongestRealWaitMs + 300);
  return planned;
}

const FaultCase kFaultCases[] = {
    {"DroppedWriteAnswer", fault(McuCommand::WriteFlash, FaultKind::DropAnswer), Stage::WriteBlock,
     -23, 1},
    {"FlippedWriteAnswer", fault(McuCommand::WriteFlash, FaultKind::FlipBit), Stage::WriteBlock,
     -23, 1},
    {"ShortWriteAnswer", fault(McuCommand::WriteFlash, FaultKind::WrongLength), Stage::WriteBlock,
     -23, 1},
    {"LateWriteAnswer", fault(McuCommand::WriteFlash, FaultKind::LateAnswer), Stage::WriteBlock,
     -23, 1},
    {"NoiseBeforeWriteAnswer", fault(McuCommand::WriteFlash, FaultKind::NoiseBefore),
     Stage::WriteBlock, 1, 1},
    {"DroppedReadAnswer", fault(McuCommand::ReadFlash, FaultKind::DropAnswer), Stage::VerifyBlock,
     -25, 1},
    {"FlippedReadAnswer", fault(McuCommand::ReadFlash, FaultKind::FlipBit), Stage::VerifyBlock, -25,
     1},
    {"ShortReadAnswer", fault(McuCommand::ReadFlash, FaultKind::WrongLength), Stage::VerifyBlock,
     -25, 1},
    {"NoiseBeforeReadAnswer", fault(McuCommand::ReadFlash, FaultKind::NoiseBefore),
     Stage::VerifyBlock, 1, 1},
    {"LateFirstModeAnswer", fault(McuCommand::QueryMode, FaultKind::LateAnswer),
     Stage::EnterAndErase, -1, 1},
    {"DroppedSwitchAnswer", fault(McuCommand::EnterUpdateMode, FaultKind::DropAnswer),
     Stage::EnterAndErase, -21, 1},
    {"ShortAuthorisationAnswer", fault(McuCommand::AuthoriseUpdate, FaultKind::WrongLength),
     Stage::EnterAndErase, -23, 1},
    {"DroppedEraseAnswer", fault(McuCommand::EraseFlash, FaultKind::DropAnswer),
     Stage::EnterAndErase, -22, 1},
    {"DroppedInformationBlockAnswer", fault(McuCommand::WriteFlash, FaultKind::DropAnswer, 3),
     Stage::Finish, -3, 1},
    {"FlippedFinishAnswer", fault(McuCommand::FinishUpdate, FaultKind::FlipBit), Stage::Finish, -1,
     1},
    {"ShortFinishStateAnswer", fault(McuCommand::QueryFinishState, FaultKind::WrongLength),
     Stage::Finish, -2, 1},
};

class SpoiledAnswerTest : public SimulatedMcuUpdateTest,
                          public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SpoiledAnswerTest, StepFailsWithItsCodeAndSucceedsWhenCalledAgain) {
  const FaultCase& param = GetParam();
  const TestImage image(kApplicationOffset + 2 * kBlock);
  mcu_.addFault(param.fault);
  connectAndLoad(image);

  const std::function<int()> stageExport[] = {MCU_Update_EnterUpdateModeAndEraseFlash,
                                              MCU_Update_DoUpdate, MCU_Update_DoCheck,
                                              MCU_Update_Finish};
  const auto& atStage = stageExport[static_cast<int>(param.stage)];
  if (param.stage > Stage::EnterAndErase) {
    ASSERT_EQ(MCU_Update_EnterUpdateModeAndEraseFlash(), 1);
  }
  if (param.stage >= Stage::WriteBlock) {
    ASSERT_EQ(MCU_Update_Start(), 1);
  }
  if (param.stage > Stage::WriteBlock) writeRemainingBlocks();
  if (param.stage >= Stage::VerifyBlock) {
    ASSERT_EQ(MCU_Update_Check_Start(), 1);
  }
  if (param.stage > Stage::VerifyBlock) verifyRemainingBlocks();

  const unsigned answeredBefore = mcu_.answersSent();
  EXPECT_EQ(atStage(), param.firstResult);
  // A late answer must be out of the way before the next request, or it would be taken
  // as that request's answer.
  if (param.fault.kind == FaultKind::LateAnswer) {
    ASSERT_TRUE(mcu_.waitForAnswers(answeredBefore + 1, std::chrono::seconds(5)));
  }
  EXPECT_EQ(atStage(), param.secondResult);

  // Whatever failed on the way, the update can be completed.
  if (param.stage < Stage::WriteBlock) {
    ASSERT_EQ(MCU_Update_Start(), 1);
  }
  if (param.stage <= Stage::WriteBlock) writeRemainingBlocks();
  if (param.stage < Stage::VerifyBlock) {
    ASSERT_EQ(MCU_Update_Check_Start(), 1);
  }
  if (param.stage <= Stage::VerifyBlock) verifyRemainingBlocks();
  if (param.stage < Stage::Finish) {
    ASSERT_EQ(MCU_Update_Finish(), 1);
  }
  ASSERT_EQ(MCU_Update_Reboot(), 1);
  expectFlashHolds(image);
  EXPECT_EQ(mcu_.mode(), McuMode::Application);
}

INSTANTIATE_TEST_SUITE_P(EachFaultKind, SpoiledAnswerTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kmr::testing
