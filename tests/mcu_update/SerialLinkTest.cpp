#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "PseudoTerminal.h"
#include "SerialDevicePath.h"
#include "SerialLink.h"
#include "SerialPort.h"
#include "TestClock.h"

namespace kmr4150::mcu::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

class SerialLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { OverrideSerialDevicePath(terminal.SlavePath()); }
  void TearDown() override { OverrideSerialDevicePath({}); }

  // Waits until `count` frames have come through the receive thread.
  std::vector<Bytes> WaitForFrames(std::size_t count) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, 2s, [&] { return frames.size() >= count; });
    return frames;
  }

  test::TestClock clock;
  test::PseudoTerminal terminal;
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Bytes> frames;
  SerialLink link{[this](std::span<const std::uint8_t> raw) {
    {
      const std::lock_guard lock(mutex);
      frames.emplace_back(raw.begin(), raw.end());
    }
    arrived.notify_all();
    return 1;
  }};
};

TEST_F(SerialLinkTest, FramesArriveThroughTheReceiveThread) {
  ASSERT_EQ(link.Connect(), 1);
  EXPECT_TRUE(link.IsOpen());
  terminal.Write({0x55, 0xF1, 0x01, 0xF2, 0xF1, 0x02, 0x03, 0xF2});
  EXPECT_EQ(WaitForFrames(2), (std::vector<Bytes>{{0x01}, {0x02, 0x03}}));
}

TEST_F(SerialLinkTest, ConnectFailsWithoutItsDevice) {
  OverrideSerialDevicePath("/nonexistent/kmr4150-serial");
  EXPECT_EQ(link.Connect(), SerialLink::kPortUnavailable);
  EXPECT_FALSE(link.IsOpen());
}

TEST_F(SerialLinkTest, ConnectFailsWhileAnotherOpenerHoldsTheDevice) {
  const auto other = SerialPort::Open(terminal.SlavePath());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(link.Connect(), SerialLink::kPortUnavailable);
  EXPECT_FALSE(link.IsOpen());
}

TEST_F(SerialLinkTest, ASecondConnectReplacesPortAndThread) {
  ASSERT_EQ(link.Connect(), 1);
  ASSERT_EQ(link.Connect(), 1);
  // One thread reads: each frame arrives exactly once.
  terminal.Write({0xF1, 0x0A, 0xF2, 0xF1, 0x0B, 0xF2});
  EXPECT_EQ(WaitForFrames(2), (std::vector<Bytes>{{0x0A}, {0x0B}}));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(WaitForFrames(2).size(), 2u);
}

TEST_F(SerialLinkTest, ConnectDiscardsWhatWaitedBeforeIt) {
  ASSERT_EQ(link.Connect(), 1);
  link.Disconnect();
  terminal.Write({0xF1, 0x0C, 0xF2});  // waits in the queue until the next Connect
  ASSERT_EQ(link.Connect(), 1);
  terminal.Write({0xF1, 0x0D, 0xF2});
  EXPECT_EQ(WaitForFrames(1), (std::vector<Bytes>{{0x0D}}));
}

TEST_F(SerialLinkTest, DisconnectReleasesTheDeviceAndIsHarmlessTwice) {
  link.Disconnect();  // without a connect
  ASSERT_EQ(link.Connect(), 1);
  link.Disconnect();
  EXPECT_FALSE(link.IsOpen());
  link.Disconnect();
  EXPECT_NE(SerialPort::Open(terminal.SlavePath()), nullptr);
}

TEST_F(SerialLinkTest, AFailedReconnectLeavesTheLinkClosed) {
  ASSERT_EQ(link.Connect(), 1);
  OverrideSerialDevicePath("/nonexistent/kmr4150-serial");
  EXPECT_EQ(link.Connect(), SerialLink::kPortUnavailable);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_NE(SerialPort::Open(terminal.SlavePath()), nullptr);
}

}  // namespace
}  // namespace kmr4150::mcu::test
