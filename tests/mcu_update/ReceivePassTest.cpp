#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "FrameCodec.h"
#include "LineIo.h"
#include "ReceiveThread.h"
#include "SerialPort.h"

namespace kmr4150::mcu::test {
namespace {

using namespace std::chrono_literals;

constexpr int kHandled = 1;

// Runs single receive passes on the test's own thread (or one of its own) over the line.
class ReceivePassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = SerialPort::Open(terminal.DevicePath());
    ASSERT_NE(port, nullptr);
    receiver = std::make_unique<ReceiveThread>(
        port,
        [this](std::span<const std::uint8_t> raw) {
          frames.emplace_back(raw.begin(), raw.end());
          return kHandled;
        },
        [this](int) { ++hangUps; });
  }

  int PassOver(const Bytes& wire) {
    SendToLibrary(terminal, wire);
    return receiver->ReceiveOneFrame();
  }

  // Waits until the pass has taken every byte sent so far off the line.
  void WaitUntilTaken() {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (port->QueuedInputBytes() != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the pass reads nothing";
      std::this_thread::sleep_for(1ms);
    }
  }

  mcusim::PseudoTerminal terminal;
  std::shared_ptr<SerialPort> port;
  std::vector<Bytes> frames;
  int hangUps = 0;
  std::unique_ptr<ReceiveThread> receiver;
};

TEST_F(ReceivePassTest, BytesBeforeTheStartMarkerAreDropped) {
  EXPECT_EQ(PassOver({0x00, 0xF2, 0x13, 0xF0, 0xF1, 0x01, 0x02, 0xF2}), kHandled);
  EXPECT_EQ(frames, (std::vector<Bytes>{{0x01, 0x02}}));
}

TEST_F(ReceivePassTest, AStartMarkerInsideAFrameBeginsItAgain) {
  EXPECT_EQ(PassOver({0xF1, 0x01, 0x02, 0xF1, 0x03, 0x04, 0xF2}), kHandled);
  EXPECT_EQ(frames, (std::vector<Bytes>{{0x03, 0x04}}));
}

TEST_F(ReceivePassTest, EscapesAreCollectedAsTheyCame) {
  EXPECT_EQ(PassOver({0xF1, 0x03, 0xF0, 0x02, 0xF0, 0xF2}), kHandled);
  EXPECT_EQ(frames, (std::vector<Bytes>{{0x03, 0xF0, 0x02, 0xF0}}));
}

TEST_F(ReceivePassTest, AnEmptyFrameIsHandedOn) {
  EXPECT_EQ(PassOver({0xF1, 0xF2}), kHandled);
  EXPECT_EQ(frames, (std::vector<Bytes>{Bytes{}}));
}

TEST_F(ReceivePassTest, FrameOf4096BytesIsTakenAndOneByteMoreIsDropped) {
  Bytes wire(4096 + 2, 0x11);  // the longest frame: 4096 bytes between its markers
  wire.front() = 0xF1;
  wire.back() = 0xF2;
  EXPECT_EQ(PassOver(wire), kHandled);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].size(), 4096u);

  wire.insert(wire.begin() + 1, 0x22);  // 4097 bytes now
  wire.insert(wire.end(), {0xF1, 0x05, 0xF2});
  EXPECT_EQ(PassOver(wire), -9);
  // The next pass discards the rest of the dropped frame and takes the one after it.
  EXPECT_EQ(receiver->ReceiveOneFrame(), kHandled);
  EXPECT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames.back(), (Bytes{0x05}));
}

TEST_F(ReceivePassTest, AStopEndsAPassWaitingInsideAFrame) {
  auto pass = std::async(std::launch::async, [this] { return receiver->ReceiveOneFrame(); });
  SendToLibrary(terminal, {0xF1, 0x01});
  WaitUntilTaken();
  std::this_thread::sleep_for(20ms);  // the pass now waits for the frame's next byte
  receiver->Stop();
  if (pass.wait_for(5s) != std::future_status::ready) {
    ADD_FAILURE() << "the pass did not end on the stop";
    std::abort();  // it would never end, and neither would the test
  }
  EXPECT_EQ(pass.get(), 0);
  EXPECT_TRUE(frames.empty());
}

TEST_F(ReceivePassTest, AStopBeforeTheStartMarkerEndsThePass) {
  SendToLibrary(terminal, {0x00});
  receiver->Stop();
  EXPECT_EQ(receiver->ReceiveOneFrame(), 0);
  EXPECT_TRUE(frames.empty());
}

// A hang-up ends the pass wherever it finds it, is reported once with the system's reason, and
// every later pass returns at once. The line hangs up while the pass waits: idle, or with the
// bytes before taken off the line, so that it comes in the middle of the hunt or the frame.
TEST_F(ReceivePassTest, AHangUpIsReportedOnceWhereverItComes) {
  const std::vector<std::pair<const char*, Bytes>> cases{
      {"idle", {}}, {"hunting for a start marker", {0x00, 0x13}}, {"inside a frame", {0xF1, 0x03}}};
  for (const auto& [where, before] : cases) {
    SCOPED_TRACE(where);
    mcusim::PseudoTerminal line;
    std::shared_ptr<SerialPort> linePort = SerialPort::Open(line.DevicePath());
    ASSERT_NE(linePort, nullptr);
    int reported = 0;
    int error = 0;
    ReceiveThread pass(
        linePort, [](std::span<const std::uint8_t>) { return kHandled; },
        [&](int reason) {
          ++reported;
          error = reason;
        });
    std::future<int> first = std::async(std::launch::async, [&] { return pass.ReceiveOneFrame(); });
    SendToLibrary(line, before);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (linePort->QueuedInputBytes() != 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(20ms);  // into the wait for the next byte
    line.HangUp();
    if (first.wait_for(5s) != std::future_status::ready) {
      pass.Stop();  // ends a pass that missed the hang-up, so that the test fails, not hangs
      ADD_FAILURE() << "the pass did not end at the hang-up";
    }
    EXPECT_EQ(first.get(), ReceiveThread::kHungUp);
    EXPECT_EQ(pass.ReceiveOneFrame(), ReceiveThread::kHungUp);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(error, EIO) << "a hung-up terminal fails its reads with EIO";
  }
}

}  // namespace
}  // namespace kmr4150::mcu::test
