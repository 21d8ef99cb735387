#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FrameCodec.h"
#include "PseudoTerminal.h"
#include "ReceiveThread.h"
#include "SerialPort.h"

namespace kmr::mcu {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kHandled = 1;

// Runs single receive passes on the test's own thread over bytes already queued.
class ReceivePassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::shared_ptr<SerialPort> port = SerialPort::Open(terminal.SlavePath());
    ASSERT_NE(port, nullptr);
    receiver = std::make_unique<ReceiveThread>(port, [this](std::span<const std::uint8_t> raw) {
      frames.emplace_back(raw.begin(), raw.end());
      return kHandled;
    });
  }

  int PassOver(const Bytes& wire) {
    terminal.Write(wire);
    return receiver->ReceiveOneFrame();
  }

  test::PseudoTerminal terminal;
  std::vector<Bytes> frames;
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
  Bytes wire(kMaxRawFrameLength + 2, 0x11);
  wire.front() = 0xF1;
  wire.back() = 0xF2;
  EXPECT_EQ(PassOver(wire), kHandled);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].size(), kMaxRawFrameLength);

  wire.insert(wire.begin() + 1, 0x22);  // 4097 bytes now
  wire.insert(wire.end(), {0xF1, 0x05, 0xF2});
  EXPECT_EQ(PassOver(wire), kFrameTooLong);
  // The next pass discards the rest of the dropped frame and takes the one after it.
  EXPECT_EQ(receiver->ReceiveOneFrame(), kHandled);
  EXPECT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames.back(), (Bytes{0x05}));
}

TEST_F(ReceivePassTest, AStopEndsAPassWaitingInsideAFrame) {
  terminal.Write({0xF1, 0x01});
  receiver->Stop();
  EXPECT_EQ(receiver->ReceiveOneFrame(), 0);
  EXPECT_TRUE(frames.empty());
}

}  // namespace
}  // namespace kmr::mcu
