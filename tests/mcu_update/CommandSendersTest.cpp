#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "CommandSenders.h"
#include "GuardValues.h"
#include "ScriptedMcu.h"
#include "SerialLink.h"
#include "TestClock.h"

namespace kmr4150::mcu::test {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kQ = 0x02;  // query: the answer carries data
constexpr std::uint8_t kA = 0x03;  // action: the answer carries a one-byte result

// The senders' results, as the exported interface gives them (in place of the library's own).
constexpr std::int32_t kCmdLinkClosed = -1;
constexpr std::int32_t kCmdTimedOut = -4;
constexpr std::int32_t kCmdNullPointer = -13;
constexpr std::int32_t kCmdDataTooLong = -14;

class CommandSendersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(link.Connect(), 1); }

  TestClock clock;
  mcusim::PseudoTerminal terminal;
  AnswerSlots slots;
  SerialLink link{
      {.clock = &clock,
       .devicePath = [this] { return terminal.DevicePath(); },
       .onFrame = [this](std::span<const std::uint8_t> raw) { return slots.ReceiveFrame(raw); },
       .onLinkLost = [this] { slots.WakeAll(); }}};
  CommandSenders commands{link, slots, clock};
  // Last, so that its thread ends before the state its responders use goes away.
  ScriptedMcu mcu{terminal};
};

// Every sender with valid arguments, by name, for the cases that treat them alike.
std::vector<std::pair<std::string, std::function<std::int32_t(CommandSenders&)>>> EverySender() {
  static std::int32_t mode;
  static std::array<std::uint8_t, 2048> buffer;
  static std::array<std::uint8_t, 16> block;
  return {
      {"CmdQueryMode", [](CommandSenders& c) { return c.CmdQueryMode(&mode); }},
      {"CmdQueryDeviceInfo",
       [](CommandSenders& c) {
         return c.CmdQueryDeviceInfo(buffer.data(), buffer.data() + 100, buffer.data() + 200,
                                     buffer.data() + 300, buffer.data() + 400);
       }},
      {"CmdQueryDeviceText", [](CommandSenders& c) { return c.CmdQueryDeviceText(buffer.data()); }},
      {"CmdReadFlash", [](CommandSenders& c) { return c.CmdReadFlash(0x08010000, buffer.data()); }},
      {"CmdQueryFinishState",
       [](CommandSenders& c) { return c.CmdQueryFinishState(buffer.data()); }},
      {"CmdEnterUpdateMode", [](CommandSenders& c) { return c.CmdEnterUpdateMode(); }},
      {"CmdAuthoriseUpdate", [](CommandSenders& c) { return c.CmdAuthoriseUpdate(); }},
      {"CmdEraseFlash", [](CommandSenders& c) { return c.CmdEraseFlash(); }},
      {"CmdWriteFlash",
       [](CommandSenders& c) { return c.CmdWriteFlash(0x0800FFE0, 16, block.data()); }},
      {"CmdFinishUpdate", [](CommandSenders& c) { return c.CmdFinishUpdate(); }},
      {"CmdReboot", [](CommandSenders& c) { return c.CmdReboot(); }},
  };
}

TEST_F(CommandSendersTest, RequestsGoOutByteForByte) {
  mcu.Answer(kQ, 1, {1});
  Bytes readBack(4 + 1024, 0);
  readBack[2] = 0x01;
  readBack[3] = 0x08;  // the address asked for, echoed: 0x08010000
  mcu.Answer(kQ, 4, readBack);
  mcu.Answer(kA, 3, {1});
  std::int32_t mode = 0;
  std::array<std::uint8_t, 2048> data{};
  ASSERT_EQ(commands.CmdQueryMode(&mode), 1);
  ASSERT_EQ(commands.CmdReadFlash(0x08010000, data.data()), 1);
  ASSERT_EQ(commands.CmdEraseFlash(), 1);

  const std::vector<Request> requests = mcu.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].wire, (Bytes{0xF1, 0x03, 0x02, 0x01, 0x66, 0xF2}));
  EXPECT_EQ(requests[1].wire, (Bytes{0xF1, 0x03, 0x02, 0x04, 0x00, 0x00, 0x01, 0x08, 0x00, 0x04,
                                     0x00, 0x00, 0x0A, 0xF2}));
  EXPECT_EQ(requests[2].wire, (Bytes{0xF1, 0x03, 0x03, 0x03, 0x04, 0xF2}));
}

// A read-back answer that echoes another address came late, for an earlier request: it is
// skipped, and the answer for the address asked for is still taken within the time-out.
TEST_F(CommandSendersTest, AReadBackAnswerForAnotherAddressIsSkipped) {
  const auto answerFor = [](std::uint8_t addressByte, std::uint8_t fill) {
    Bytes payload(4 + 1024, fill);
    payload[0] = 0x00;
    payload[1] = addressByte;
    payload[2] = 0x01;
    payload[3] = 0x08;
    return WireFrame({0x03, 0x02, 0x04}, payload);
  };
  mcu.On(kQ, 4, [&](const Request&) {
    Bytes wire = answerFor(0x00, 0xAA);  // for the block at 0x08010000, asked before
    const Bytes current = answerFor(0x04, 0x55);
    wire.insert(wire.end(), current.begin(), current.end());
    return wire;
  });
  std::array<std::uint8_t, 2048> data{};
  std::uint32_t received = 0;
  ASSERT_EQ(commands.CmdReadFlash(0x08010400, data.data(), &received), 1);
  EXPECT_EQ(received, 1024u);
  EXPECT_EQ(data[0], 0x55);
  EXPECT_EQ(data[1023], 0x55);

  // Nothing but stale answers: the time-out, not one of them.
  mcu.On(kQ, 4, [&](const Request&) { return answerFor(0x00, 0xAA); });
  EXPECT_EQ(commands.CmdReadFlash(0x08010400, data.data()), -4);
}

TEST_F(CommandSendersTest, ActionsSendTheirPayloadsAndReturnTheResultByte) {
  const Bytes guardWord(kGuardWord.begin(), kGuardWord.end());
  const Bytes guardBlock(kGuardBlock.begin(), kGuardBlock.end());
  const std::array<std::uint8_t, 3> data{0xF1, 0x00, 0x7E};
  struct Case {
    std::uint8_t command;
    std::function<std::int32_t()> send;
    Bytes expectedPayload;
  };
  const std::vector<Case> cases{
      {1, [&] { return commands.CmdEnterUpdateMode(); }, {}},
      {2, [&] { return commands.CmdAuthoriseUpdate(); }, guardWord},
      {3, [&] { return commands.CmdEraseFlash(); }, {}},
      {4,
       [&] { return commands.CmdWriteFlash(0x08010400, 3, data.data()); },
       {0x00, 0x04, 0x01, 0x08, 0x03, 0x00, 0x00, 0x00, 0xF1, 0x00, 0x7E}},
      {5, [&] { return commands.CmdFinishUpdate(); }, guardBlock},
      {6, [&] { return commands.CmdReboot(); }, {}},
  };
  // The result byte comes back as it is; an answer that is not exactly one byte gives 0.
  const std::vector<std::pair<Bytes, std::int32_t>> answers{
      {{1}, 1}, {{7}, 7}, {{0xF2}, 0xF2}, {{}, 0}, {{1, 1}, 0}};
  for (const Case& c : cases) {
    for (const auto& [answer, result] : answers) {
      SCOPED_TRACE(testing::Message()
                   << "command " << int{c.command} << ", answer of " << answer.size() << " bytes");
      mcu.Answer(kA, c.command, answer);
      const std::size_t before = mcu.Requests().size();
      EXPECT_EQ(c.send(), result);
      const std::vector<Request> requests = mcu.Requests();
      ASSERT_EQ(requests.size(), before + 1);
      EXPECT_EQ(requests.back().header, (FrameHeader{0x03, 0x03, c.command}));
      EXPECT_EQ(requests.back().payload, c.expectedPayload);
    }
  }
}

TEST_F(CommandSendersTest, QueryModeAndFinishStateTakeExactlyOneByte) {
  std::int32_t mode = 77;
  mcu.Answer(kQ, 1, {1});
  EXPECT_EQ(commands.CmdQueryMode(&mode), 1);
  EXPECT_EQ(mode, 1);
  mcu.Answer(kQ, 1, {0xFF});
  EXPECT_EQ(commands.CmdQueryMode(&mode), 1);
  EXPECT_EQ(mode, 0xFF);  // zero-extended
  mode = 77;
  mcu.Answer(kQ, 1, {0, 1});
  EXPECT_EQ(commands.CmdQueryMode(&mode), 0);
  EXPECT_EQ(mode, 77);

  std::uint8_t state = 9;
  mcu.Answer(kQ, 5, {});
  EXPECT_EQ(commands.CmdQueryFinishState(&state), 0);
  EXPECT_EQ(state, 9);
  mcu.Answer(kQ, 5, {3});
  EXPECT_EQ(commands.CmdQueryFinishState(&state), 1);
  EXPECT_EQ(state, 3);
}

TEST_F(CommandSendersTest, DeviceInfoFieldsAreCutFromTheAnswerAndZeroFilled) {
  std::array<std::array<std::uint8_t, 17>, 5> fields{};
  for (auto& field : fields) {
    field.fill(0xEE);
  }
  const auto send = [&] {
    return commands.CmdQueryDeviceInfo(fields[0].data(), fields[1].data(), fields[2].data(),
                                       fields[3].data(), fields[4].data());
  };
  mcu.Answer(kQ, 2, {});
  EXPECT_EQ(send(), 0);
  EXPECT_EQ(fields[0][0], 0xEE);

  mcu.Answer(kQ, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  ASSERT_EQ(send(), 1);
  EXPECT_EQ(Bytes(fields[0].begin(), fields[0].begin() + 9), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0}));
  EXPECT_EQ(Bytes(fields[1].begin(), fields[1].begin() + 9), (Bytes{9, 10, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(fields[4].begin(), fields[4].end()), Bytes(17, 0));
  EXPECT_EQ(fields[1][9], 0xEE);  // nothing beyond the field and its terminator

  Bytes full(64);
  for (std::size_t i = 0; i < full.size(); ++i) {
    full[i] = static_cast<std::uint8_t>(i + 1);
  }
  mcu.Answer(kQ, 2, full);
  ASSERT_EQ(send(), 1);
  EXPECT_EQ(Bytes(fields[2].begin(), fields[2].end()), [] {
    Bytes expected;
    for (std::uint8_t i = 17; i <= 32; ++i) expected.push_back(i);
    expected.push_back(0);
    return expected;
  }());
  EXPECT_EQ(fields[4][0], 49);
  EXPECT_EQ(fields[4][15], 64);
  EXPECT_EQ(fields[4][16], 0);
}

TEST_F(CommandSendersTest, DeviceTextKeepsSixteenBytes) {
  std::array<std::uint8_t, 20> text{};
  text.fill(0xEE);
  Bytes answer(40);
  for (std::size_t i = 0; i < answer.size(); ++i) {
    answer[i] = static_cast<std::uint8_t>('A' + i % 26);
  }
  mcu.Answer(kQ, 3, answer);
  ASSERT_EQ(commands.CmdQueryDeviceText(text.data()), 1);
  EXPECT_EQ(Bytes(text.begin(), text.begin() + 16), Bytes(answer.begin(), answer.begin() + 16));
  EXPECT_EQ(text[16], 0);
  EXPECT_EQ(text[17], 0xEE);

  mcu.Answer(kQ, 3, {0x06});  // its CRC 0xF2 travels escaped
  ASSERT_EQ(commands.CmdQueryDeviceText(text.data()), 1);
  EXPECT_EQ(text[0], 0x06);
  EXPECT_EQ(text[1], 0);
}

TEST_F(CommandSendersTest, ReadFlashTakesAtMost2048DataBytes) {
  const auto answerWith = [](std::size_t dataCount) {
    Bytes answer{0x00, 0x00, 0x01, 0x08};
    for (std::size_t i = 0; i < dataCount; ++i) {
      answer.push_back(static_cast<std::uint8_t>(i * 7));
    }
    return answer;
  };
  std::array<std::uint8_t, 2100> data{};
  std::uint32_t count = 0;

  // The count as the MCU sent it, and the bytes taken: every one up to 2048.
  const struct {
    std::size_t sent;
    std::size_t taken;
  } cases[] = {{1024, 1024}, {3000, 2048}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    mcu.Answer(kQ, 4, answerWith(c.sent));
    data.fill(0xEE);
    ASSERT_EQ(commands.CmdReadFlash(0x08010000, data.data(), &count), 1);
    EXPECT_EQ(count, c.sent);
    EXPECT_EQ(data[c.taken - 1], static_cast<std::uint8_t>((c.taken - 1) * 7));
    EXPECT_EQ(data[c.taken], 0xEE);
  }

  mcu.Answer(kQ, 4, {0x00, 0x00, 0x01});
  data.fill(0xEE);
  EXPECT_EQ(commands.CmdReadFlash(0x08010000, data.data(), &count), 0);
  EXPECT_EQ(data[0], 0xEE);
}

TEST_F(CommandSendersTest, EverySenderReturnsMinusOneOnAClosedLinkAndSendsNothing) {
  link.Disconnect();
  for (const auto& [name, send] : EverySender()) {
    EXPECT_EQ(send(commands), kCmdLinkClosed) << name;
  }
  EXPECT_TRUE(mcu.Requests().empty());
}

TEST_F(CommandSendersTest, NullPointersAreRefusedAfterTheLinkTest) {
  std::array<std::uint8_t, 17> b{};
  const std::vector<std::pair<std::string, std::function<std::int32_t()>>> sends{
      {"CmdQueryMode", [&] { return commands.CmdQueryMode(nullptr); }},
      {"CmdQueryDeviceInfo, first",
       [&] {
         return commands.CmdQueryDeviceInfo(nullptr, b.data(), b.data(), b.data(), b.data());
       }},
      {"CmdQueryDeviceInfo, last",
       [&] {
         return commands.CmdQueryDeviceInfo(b.data(), b.data(), b.data(), b.data(), nullptr);
       }},
      {"CmdQueryDeviceText", [&] { return commands.CmdQueryDeviceText(nullptr); }},
      {"CmdReadFlash", [&] { return commands.CmdReadFlash(0x08010000, nullptr); }},
      {"CmdQueryFinishState", [&] { return commands.CmdQueryFinishState(nullptr); }},
      {"CmdWriteFlash", [&] { return commands.CmdWriteFlash(0x08010000, 16, nullptr); }},
  };
  for (const auto& [name, send] : sends) {
    EXPECT_EQ(send(), kCmdNullPointer) << name;
  }
  link.Disconnect();
  for (const auto& [name, send] : sends) {
    EXPECT_EQ(send(), kCmdLinkClosed) << name;
  }
  EXPECT_TRUE(mcu.Requests().empty());
}

TEST_F(CommandSendersTest, UnansweredCommandsTimeOutAfterTheirOwnTimeOut) {
  const auto unanswered = clock.ShortenAnswerWaits(20ms);
  const auto senders = EverySender();
  for (const auto& [name, send] : senders) {
    EXPECT_EQ(send(commands), kCmdTimedOut) << name;
  }
  const std::vector<std::uint32_t> waits = clock.AnswerWaits();
  ASSERT_EQ(waits.size(), senders.size());
  for (std::size_t i = 0; i < senders.size(); ++i) {
    EXPECT_EQ(waits[i], senders[i].first == "CmdEraseFlash" ? 20000u : 2000u) << senders[i].first;
  }
  EXPECT_EQ(mcu.Requests().size(), senders.size());
}

TEST_F(CommandSendersTest, AnswersOfAnotherGroupOrClassWakeNobody) {
  mcu.On(kQ, 1, [](const Request&) { return WireFrame({0x01, 0x02, 0x01}, {1}); });
  mcu.On(kA, 6, [](const Request&) { return WireFrame({0x03, 0x04, 0x06}, {1}); });
  // Each wait lasts until the stray answer has been written and then some, so that a
  // dispatcher that took it would have woken the sender.
  std::size_t written = 0;
  const auto unanswered =
      clock.ShortenAnswerWaits(100ms, [&] { return mcu.AnswersWritten() > written; });
  std::int32_t mode = 0;
  EXPECT_EQ(commands.CmdQueryMode(&mode), kCmdTimedOut);
  written = 1;
  EXPECT_EQ(commands.CmdReboot(), kCmdTimedOut);
  EXPECT_EQ(mcu.AnswersWritten(), 2u);
}

TEST_F(CommandSendersTest, MalformedAnswersAreDroppedAndTheSenderTimesOut) {
  mcu.On(kA, 6, [](const Request&) {
    Bytes wire = WireFrame({0x03, 0x03, 0x06}, {1});
    wire[4] ^= 0x10;  // the result byte, so the CRC no longer matches
    return wire;
  });
  const auto unanswered = clock.ShortenAnswerWaits(100ms, [&] { return mcu.AnswersWritten() > 0; });
  EXPECT_EQ(commands.CmdReboot(), kCmdTimedOut);
  EXPECT_EQ(mcu.AnswersWritten(), 1u);
}

TEST_F(CommandSendersTest, WriteFlashRefusesBlocksLongerThanItsFrameHolds) {
  mcu.Answer(kA, 4, {1});
  const Bytes worstCase(2036, 0xF1);  // every byte escaped
  EXPECT_EQ(commands.CmdWriteFlash(0x08010000, 2036, worstCase.data()), kCmdDataTooLong);
  EXPECT_TRUE(mcu.Requests().empty());

  ASSERT_EQ(commands.CmdWriteFlash(0x08010000, 2035, worstCase.data()), 1);
  const std::vector<Request> requests = mcu.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_LE(requests[0].wire.size() - 2, 4096u);
  EXPECT_EQ(Bytes(requests[0].payload.begin() + 8, requests[0].payload.end()),
            Bytes(worstCase.begin(), worstCase.end() - 1));
}

TEST_F(CommandSendersTest, CommandsFromSeveralThreadsEachGetTheirOwnAnswer) {
  mcu.Answer(kQ, 1, {1});
  mcu.Answer(kA, 6, {1});
  mcu.Answer(kQ, 5, {4});
  constexpr int kRounds = 20;
  std::atomic<int> failures{0};
  std::thread modeThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      std::int32_t mode = 0;
      if (commands.CmdQueryMode(&mode) != 1 || mode != 1) ++failures;
    }
  });
  std::thread stateThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      std::uint8_t state = 0;
      if (commands.CmdQueryFinishState(&state) != 1 || state != 4) ++failures;
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    if (commands.CmdReboot() != 1) ++failures;
  }
  modeThread.join();
  stateThread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(mcu.Requests().size(), 3u * kRounds);
}

struct HangUpCase {
  const char* name;
  std::uint8_t commandClass;
  std::uint8_t command;
  Bytes sentBeforeHangUp;  // what the MCU puts on the line before it goes
  std::function<std::int32_t(CommandSenders&)> send;
};

void PrintTo(const HangUpCase& hangUp, std::ostream* out) { *out << hangUp.name; }

class SenderHangUpTest : public CommandSendersTest,
                         public ::testing::WithParamInterface<HangUpCase> {};

// The waiting sender fails at once with the closed-link result instead of sitting out its
// time-out (20 s for the erase), and so does every later one, sending nothing.
TEST_P(SenderHangUpTest, FailsTheWaitingSenderAtOnce) {
  const HangUpCase& hangUp = GetParam();
  mcu.On(hangUp.commandClass, hangUp.command,
         [&](const Request&) { return hangUp.sentBeforeHangUp; });
  mcu.HangUpAfter(hangUp.commandClass, hangUp.command);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(hangUp.send(commands), kCmdLinkClosed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_FALSE(link.IsOpen());
  for (const auto& [name, send] : EverySender()) {
    EXPECT_EQ(send(commands), kCmdLinkClosed) << name;
  }
  EXPECT_EQ(mcu.Requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Where, SenderHangUpTest,
    ::testing::Values(
        HangUpCase{"MidFrame",
                   kQ,
                   1,
                   {0xF1, 0x03, 0x02},
                   [](CommandSenders& c) {
                     std::int32_t mode = 0;
                     return c.CmdQueryMode(&mode);
                   }},
        HangUpCase{
            "DuringAnErase", kA, 3, {}, [](CommandSenders& c) { return c.CmdEraseFlash(); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CommandSendersTest, AnIdleHangUpFailsTheNextSenderAtOnce) {
  mcu.HangUp();
  const auto start = std::chrono::steady_clock::now();
  while (link.IsOpen() && std::chrono::steady_clock::now() - start < 5s) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(commands.CmdEraseFlash(), kCmdLinkClosed);
  EXPECT_TRUE(mcu.Requests().empty());
}

// A sender holds the port only while it writes: another thread can close and reopen the
// link while it waits, and the wait ends at once since its answer can no longer come.
TEST_F(CommandSendersTest, DisconnectAndConnectFromAnotherThreadDuringAWait) {
  auto erase = std::async(std::launch::async, [this] { return commands.CmdEraseFlash(); });
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (mcu.Requests().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(mcu.Requests().size(), 1u);
  link.Disconnect();
  EXPECT_EQ(link.Connect(), 1);
  ASSERT_EQ(erase.wait_for(1s), std::future_status::ready);
  EXPECT_EQ(erase.get(), kCmdLinkClosed);

  mcu.Answer(kQ, 1, {1});
  std::int32_t mode = 0;
  EXPECT_EQ(commands.CmdQueryMode(&mode), 1);
  EXPECT_EQ(mode, 1);
}

}  // namespace
}  // namespace kmr4150::mcu::test
