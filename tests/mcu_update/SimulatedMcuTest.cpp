// The simulated MCU itself: the checks its firmware makes before it takes a command, its
// receiver's framing, and its pacing at the line rate.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "FrameCodec.h"
#include "GuardValues.h"
#include "mcu_sim/FrameAssembler.h"
#include "mcu_sim/LinePacer.h"
#include "mcu_sim/McuStateMachine.h"
#include "mcu_sim/SimulatedMcu.h"

namespace kmr4150::mcu::test {
namespace {

using mcusim::McuCommand;
using mcusim::McuMode;
using mcusim::McuStateMachine;
using Bytes = std::vector<std::uint8_t>;

// Address and length go out as little-endian 32-bit values, then the data: 0x08010000 becomes 00
// 00 01 08. The length is a separate argument so that a test can make it disagree with the data;
// with empty data the same layout serves as a read request.
Bytes WriteRequest(std::uint32_t address, const Bytes& data, std::uint32_t length) {
  Bytes payload;
  for (const std::uint32_t value : {address, length}) {
    for (int shift = 0; shift < 32; shift += 8)
      payload.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  payload.insert(payload.end(), data.begin(), data.end());
  return payload;
}

Bytes BytesOf(const auto& array) { return {array.begin(), array.end()}; }

// One command and the one-byte answer expected for it, 1 for accepted and 0 for refused.
struct Step {
  McuCommand command;
  Bytes payload;
  std::uint8_t result;
};

// The steps run in order on one state machine, so the earlier ones bring it into the state that
// the later ones test.
struct GuardCase {
  const char* name;
  McuMode startMode;
  std::vector<Step> steps;
};

void PrintTo(const GuardCase& guardCase, std::ostream* out) { *out << guardCase.name; }

// These are initialised in the order of their definition, so they have to stay above kGuardCases,
// which copies them.
const Bytes kWord = BytesOf(mcu::kGuardWord);
const Bytes kBlock = BytesOf(mcu::kGuardBlock);
const Bytes kData{1, 2, 3, 4};
constexpr std::uint32_t kApp = McuStateMachine::kApplicationAddress;

// Some addresses sit on the edges of what may be written. The word at 0x0800FFDC, just below the
// information block, is refused where 0x0800FFE0 is accepted. 0x08000000 + 128 * 1024 - 2 is
// 0x0801FFFE, so four bytes would run two past the end of the flash. In the finish case the
// refused attempt must not spoil the one that follows it.
const GuardCase kGuardCases[] = {
    {"AuthorisationOnlyInUpdateMode",
     McuMode::kApplication,
     {{McuCommand::kAuthoriseUpdate, kWord, 0}}},
    {"AuthorisationNeedsTheGuardWord",
     McuMode::kUpdate,
     {{McuCommand::kAuthoriseUpdate, Bytes(6, 'A'), 0}}},
    {"EraseNeedsAuthorisation", McuMode::kUpdate, {{McuCommand::kEraseFlash, {}, 0}}},
    {"WriteNeedsErase",
     McuMode::kUpdate,
     {{McuCommand::kAuthoriseUpdate, kWord, 1},
      {McuCommand::kWriteFlash, WriteRequest(kApp, kData, 4), 0}}},
    {"WriteKeepsOffTheBootLoader",
     McuMode::kUpdate,
     {{McuCommand::kAuthoriseUpdate, kWord, 1},
      {McuCommand::kEraseFlash, {}, 1},
      {McuCommand::kWriteFlash, WriteRequest(0x0800FFDC, kData, 4), 0},
      {McuCommand::kWriteFlash, WriteRequest(0x0800FFE0, kData, 4), 1}}},
    {"WriteLengthMustMatchItsData",
     McuMode::kUpdate,
     {{McuCommand::kAuthoriseUpdate, kWord, 1},
      {McuCommand::kEraseFlash, {}, 1},
      {McuCommand::kWriteFlash, WriteRequest(kApp, kData, 5), 0}}},
    {"RewritingTheSameDataIsHarmlessOtherDataIsRefused",
     McuMode::kUpdate,
     {{McuCommand::kAuthoriseUpdate, kWord, 1},
      {McuCommand::kEraseFlash, {}, 1},
      {McuCommand::kWriteFlash, WriteRequest(kApp, kData, 4), 1},
      {McuCommand::kWriteFlash, WriteRequest(kApp, kData, 4), 1},
      {McuCommand::kWriteFlash, WriteRequest(kApp, {9, 9, 9, 9}, 4), 0}}},
    {"WriteBeyondTheFlashIsRefused",
     McuMode::kUpdate,
     {{McuCommand::kAuthoriseUpdate, kWord, 1},
      {McuCommand::kEraseFlash, {}, 1},
      {McuCommand::kWriteFlash, WriteRequest(0x08000000 + 128 * 1024 - 2, kData, 4), 0}}},
    {"FinishNeedsTheGuardBlock",
     McuMode::kUpdate,
     {{McuCommand::kAuthoriseUpdate, kWord, 1},
      {McuCommand::kEraseFlash, {}, 1},
      {McuCommand::kFinishUpdate, Bytes(16, 0), 0},
      {McuCommand::kFinishUpdate, kBlock, 1}}},
};

class McuGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(McuGuardTest, RefusesWhatUpdateModeDoesNotAllow) {
  McuStateMachine::Settings settings;
  settings.flashSize = 128 * 1024;
  settings.initialMode = GetParam().startMode;
  McuStateMachine mcu(settings);
  for (const Step& step : GetParam().steps) {
    const McuStateMachine::Answer answer = mcu.Handle(step.command, step.payload);
    // The braces make a vector of one element, so an answer with further bytes fails too, not just
    // one with the wrong value.
    EXPECT_EQ(answer.payload, Bytes{step.result}) << mcusim::NameOf(step.command);
  }
}

INSTANTIATE_TEST_SUITE_P(UpdateMode, McuGuardTest, ::testing::ValuesIn(kGuardCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(McuStateMachineTest, RestartsIntoTheApplicationOnlyAfterAFinishedUpdate) {
  McuStateMachine::Settings settings;
  settings.flashSize = 128 * 1024;
  settings.initialMode = McuMode::kUpdate;
  McuStateMachine mcu(settings);

  mcu.Handle(McuCommand::kReboot, {});
  EXPECT_EQ(mcu.Mode(), McuMode::kUpdate) << "no finished update: the boot loader stays";
  mcu.Handle(McuCommand::kAuthoriseUpdate, kWord);
  mcu.Handle(McuCommand::kEraseFlash, {});
  mcu.Handle(McuCommand::kFinishUpdate, kBlock);
  EXPECT_EQ(mcu.Handle(McuCommand::kQueryFinishState, {}).payload, Bytes{1});
  mcu.Handle(McuCommand::kReboot, {});
  EXPECT_EQ(mcu.Mode(), McuMode::kApplication);
  EXPECT_EQ(mcu.Handle(McuCommand::kQueryMode, {}).payload, Bytes{0});
}

TEST(McuStateMachineTest, ReadsBackByAddressWithTheAddressEchoed) {
  McuStateMachine::Settings settings;
  settings.flashSize = 128 * 1024;
  settings.initialMode = McuMode::kUpdate;
  McuStateMachine mcu(settings);
  mcu.Handle(McuCommand::kAuthoriseUpdate, kWord);
  mcu.Handle(McuCommand::kEraseFlash, {});
  mcu.Handle(McuCommand::kWriteFlash, WriteRequest(kApp + 2, kData, 4));

  // Four address bytes come first, then the eight bytes asked for. The write began two bytes in,
  // so its data lies between erased 0xFF bytes on both sides.
  const Bytes answer = mcu.Handle(McuCommand::kReadFlash, WriteRequest(kApp, {}, 8)).payload;
  EXPECT_EQ(answer, (Bytes{0x00, 0x00, 0x01, 0x08, 0xFF, 0xFF, 1, 2, 3, 4, 0xFF, 0xFF}));
  // The last bytes of the flash: the answer stops at its end.
  const Bytes tail =
      mcu.Handle(McuCommand::kReadFlash, WriteRequest(0x08000000 + 128 * 1024 - 3, {}, 1024))
          .payload;
  EXPECT_EQ(tail.size(), 4u + 3u);
}

TEST(FrameAssemblerTest, CutsFramesOutOfNoiseAndRestartsOnAStartMarker) {
  mcusim::FrameAssembler assembler;
  std::vector<Bytes> frames;
  // The first 0xF2 lies outside a frame and is ignored, as is 0x55. The second 0xF1 throws away
  // 0x01 0x02 and starts afresh, and 0xF0 stays in the raw frame undecoded. The closing 0xF1 0xF2
  // pair gives an empty frame, which still counts as one.
  const Bytes stream{0x00, 0xF2, 0x55, 0xF1, 0x01, 0x02, 0xF1,
                     0x03, 0xF0, 0x01, 0xF2, 0x77, 0xF1, 0xF2};
  for (const std::uint8_t byte : stream) {
    if (assembler.Push(byte))
      frames.emplace_back(assembler.RawFrame().begin(), assembler.RawFrame().end());
  }
  EXPECT_EQ(frames, (std::vector<Bytes>{{0x03, 0xF0, 0x01}, {}}));
}

// The limit counts the bytes between the markers: 4096 complete a frame, 4097 do not.
TEST(FrameAssemblerTest, DropsAFrameLongerThanTheReceiveBuffer) {
  for (const std::size_t length : {std::size_t{4096}, std::size_t{4097}}) {
    mcusim::FrameAssembler assembler;
    assembler.Push(mcu::kFrameStart);
    for (std::size_t i = 0; i < length; ++i) assembler.Push(0x11);
    EXPECT_EQ(assembler.Push(mcu::kFrameEnd), length == 4096) << length;
  }
}

TEST(LinePacerTest, ABytesTakesTenBitsAt115200Baud) {
  // Start bit, eight data bits and stop bit make ten, and 115200 / 10 is 11520 bytes a second.
  EXPECT_EQ(mcusim::LinePacer::TimeOf(11520), std::chrono::seconds(1));
  mcusim::LinePacer pacer;
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::seconds(10);
  const auto firstDone = pacer.Schedule(100, start);
  // A run asked for before the line is free queues behind the one on it.
  const auto secondDone = pacer.Schedule(100, start);
  EXPECT_EQ(secondDone - firstDone, mcusim::LinePacer::TimeOf(100));
  // Index 0 is the first byte of the latest run, so it has crossed one byte time, about 87
  // microseconds, after the first run ended.
  EXPECT_EQ(pacer.CrossedAt(0), firstDone + mcusim::LinePacer::TimeOf(1));
}

// Real time on purpose: nothing but the clock shows that the bytes are held back.
TEST(PacedSimulatedMcuTest, AnswersNoFasterThanTheLineCarriesRequestAndAnswer) {
  mcusim::SimulatedMcuOptions options;
  options.paceAtLineRate = true;
  options.mcu.flashSize = 128 * 1024;
  options.mcu.initialMode = McuMode::kUpdate;
  mcusim::SimulatedMcu mcu(options);
  mcu.Start();

  const int fd = open(mcu.DevicePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios raw{};
  // Without raw mode the terminal could send the request's 0x0A as 0x0D 0x0A and alter or hold
  // back bytes of the answer.
  tcgetattr(fd, &raw);
  cfmakeraw(&raw);
  tcsetattr(fd, TCSANOW, &raw);

  // Read flash at 0x08010000, 1024 bytes: a 14-byte request and a 1034-byte answer.
  const Bytes request{0xF1, 0x03, 0x02, 0x04, 0x00, 0x00, 0x01,
                      0x08, 0x00, 0x04, 0x00, 0x00, 0x0A, 0xF2};
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  std::size_t received = 0;
  std::uint8_t buffer[2048];
  // The answer can arrive in several reads. Its 1034 bytes are 1024 of data, 4 of echoed address
  // and 6 around the payload, the same 6 that the 14-byte request adds to its 8-byte payload.
  while (received < 1034) {
    pollfd ready{fd, POLLIN, 0};
    ASSERT_GT(poll(&ready, 1, 5000), 0);
    const ssize_t got = read(fd, buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    received += static_cast<std::size_t>(got);
  }
  const auto elapsed = std::chrono::steady_clock::now() - sent;
  close(fd);
  EXPECT_EQ(received, 1034u);
  // (14 + 1034) * 10 bits at 115200 baud take about 91 ms. Only this lower bound is checked, since
  // a busy machine may add any delay.
  EXPECT_GE(elapsed, mcusim::LinePacer::TimeOf(request.size() + 1034));
}

}  // namespace
}  // namespace kmr4150::mcu::test
