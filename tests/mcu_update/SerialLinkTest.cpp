#include <gtest/gtest.h>
#include <sched.h>
#include <termios.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "LineIo.h"
#include "SerialLink.h"
#include "SerialPort.h"
#include "TestClock.h"

namespace kmr4150::mcu::test {
namespace {

using namespace std::chrono_literals;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::set<std::string> ThreadIds() {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(entry.path().filename().string());
  }
  return ids;
}

// The scheduling policy of a thread of this process (field 41 of its stat line).
int SchedulingPolicy(const std::string& threadId) {
  std::ifstream stat("/proc/self/task/" + threadId + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int index = 3; index <= 41 && fields >> field; ++index) {
  }
  return std::stoi(field);
}

class SerialLinkTest : public ::testing::Test {
 protected:
  // Waits until `count` frames have come through the receive thread.
  std::vector<Bytes> WaitForFrames(std::size_t count) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, 2s, [&] { return frames.size() >= count; });
    return frames;
  }

  bool WaitForLoss(int count) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (losses.load() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    return losses.load() >= count;
  }

  TestClock clock;
  mcusim::PseudoTerminal terminal;
  std::mutex pathMutex;
  std::string devicePath = terminal.DevicePath();
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Bytes> frames;
  std::atomic<int> losses{0};
  SerialLink link{{.clock = &clock,
                   .devicePath =
                       [this] {
                         const std::lock_guard lock(pathMutex);
                         return devicePath;
                       },
                   .onFrame =
                       [this](std::span<const std::uint8_t> raw) {
                         {
                           const std::lock_guard lock(mutex);
                           frames.emplace_back(raw.begin(), raw.end());
                         }
                         arrived.notify_all();
                         return 1;
                       },
                   .onLinkLost = [this] { ++losses; }}};

  void UseDevice(const std::string& path) {
    const std::lock_guard lock(pathMutex);
    devicePath = path;
  }
};

TEST_F(SerialLinkTest, FramesArriveThroughTheReceiveThread) {
  ASSERT_EQ(link.Connect(), 1);
  EXPECT_TRUE(link.IsOpen());
  SendToLibrary(terminal, {0x55, 0xF1, 0x01, 0xF2, 0xF1, 0x02, 0x03, 0xF2});
  EXPECT_EQ(WaitForFrames(2), (std::vector<Bytes>{{0x01}, {0x02, 0x03}}));
}

TEST_F(SerialLinkTest, ConnectFailsWithoutItsDeviceAndTellsWhy) {
  UseDevice("/nonexistent/kmr4150-serial");
  EXPECT_EQ(link.Connect(), -1);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.LastOpenError(), ENOENT);
}

TEST_F(SerialLinkTest, ConnectFailsWhileAnotherOpenerHoldsTheDevice) {
  const auto other = SerialPort::Open(terminal.DevicePath());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(link.Connect(), -1);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.LastOpenError(), EBUSY);
}

TEST_F(SerialLinkTest, ASecondConnectReplacesPortAndThread) {
  ASSERT_EQ(link.Connect(), 1);
  ASSERT_EQ(link.Connect(), 1);
  // One thread reads: each frame arrives exactly once.
  SendToLibrary(terminal, {0xF1, 0x0A, 0xF2, 0xF1, 0x0B, 0xF2});
  EXPECT_EQ(WaitForFrames(2), (std::vector<Bytes>{{0x0A}, {0x0B}}));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(WaitForFrames(2).size(), 2u);
  EXPECT_EQ(losses.load(), 1);  // the first connection
}

TEST_F(SerialLinkTest, ConnectDiscardsWhatWaitedBeforeIt) {
  ASSERT_EQ(link.Connect(), 1);
  link.Disconnect();
  SendToLibrary(terminal, {0xF1, 0x0C, 0xF2});  // waits in the queue until the next Connect
  ASSERT_EQ(link.Connect(), 1);
  SendToLibrary(terminal, {0xF1, 0x0D, 0xF2});
  EXPECT_EQ(WaitForFrames(1), (std::vector<Bytes>{{0x0D}}));
}

TEST_F(SerialLinkTest, DisconnectReleasesTheDeviceAndIsHarmlessTwice) {
  link.Disconnect();  // without a connect
  EXPECT_EQ(losses.load(), 0);
  ASSERT_EQ(link.Connect(), 1);
  link.Disconnect();
  EXPECT_FALSE(link.IsOpen());
  link.Disconnect();
  EXPECT_EQ(losses.load(), 1);
  EXPECT_NE(SerialPort::Open(terminal.DevicePath()), nullptr);
}

TEST_F(SerialLinkTest, AFailedReconnectLeavesTheLinkClosed) {
  ASSERT_EQ(link.Connect(), 1);
  UseDevice("/nonexistent/kmr4150-serial");
  EXPECT_EQ(link.Connect(), -1);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_NE(SerialPort::Open(terminal.DevicePath()), nullptr);
}

// The device's settings are ours while connected and its own again afterwards.
TEST_F(SerialLinkTest, TheDevicesSettingsAreRestoredOnDisconnect) {
  termios before{};
  ASSERT_EQ(tcgetattr(terminal.MasterFd(), &before), 0);
  cfsetispeed(&before, B9600);
  cfsetospeed(&before, B9600);
  before.c_lflag |= ECHO;
  ASSERT_EQ(tcsetattr(terminal.MasterFd(), TCSANOW, &before), 0);

  ASSERT_EQ(link.Connect(), 1);
  termios during{};
  ASSERT_EQ(tcgetattr(terminal.MasterFd(), &during), 0);
  EXPECT_EQ(cfgetospeed(&during), B115200);
  EXPECT_EQ(during.c_lflag & ECHO, 0u);
  link.Disconnect();
  termios after{};
  ASSERT_EQ(tcgetattr(terminal.MasterFd(), &after), 0);
  EXPECT_EQ(cfgetospeed(&after), B9600);
  EXPECT_NE(after.c_lflag & ECHO, 0u);
}

// When the far end hangs up the link is dead: it is lost once, the receive thread stops
// instead of spinning, and Connect opens a device again.
TEST_F(SerialLinkTest, AHangUpClosesTheLinkWithoutSpinning) {
  const std::vector<std::pair<const char*, Bytes>> cases{{"idle", {}},
                                                         {"inside a frame", {0xF1, 0x03, 0x02}}};
  int expectedLosses = 0;
  for (const auto& [where, before] : cases) {
    SCOPED_TRACE(where);
    auto line = std::make_unique<mcusim::PseudoTerminal>();
    UseDevice(line->DevicePath());
    ASSERT_EQ(link.Connect(), 1);
    SendToLibrary(*line, before);
    std::this_thread::sleep_for(20ms);
    line->HangUp();
    ASSERT_TRUE(WaitForLoss(++expectedLosses));
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.HangUpError(), std::optional<int>(EIO));

    const double cpuBefore = ProcessCpuSeconds();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 0.1) << "something spins after the hang-up";
    EXPECT_EQ(losses.load(), expectedLosses);
  }
  UseDevice(terminal.DevicePath());
  ASSERT_EQ(link.Connect(), 1);
  EXPECT_EQ(link.HangUpError(), std::nullopt) << "a new connection has not hung up";
  SendToLibrary(terminal, {0xF1, 0x0E, 0xF2});
  EXPECT_EQ(WaitForFrames(1), (std::vector<Bytes>{{0x0E}}));
}

// A write that fails shows the device gone before the receive thread may have seen it: the
// link is lost as by a hang-up, with the write's reason. A failure on a port the link no
// longer has changes nothing, and closing the link is no hang-up.
TEST_F(SerialLinkTest, AFailedWriteLosesTheLinkAsAHangUp) {
  ASSERT_EQ(link.Connect(), 1);
  // Kept, so that no later port can take its address; it holds its device meanwhile.
  const std::shared_ptr<SerialPort> first = link.Current().port;
  link.WriteFailed(first.get(), EIO);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(losses.load(), 1);
  EXPECT_EQ(link.HangUpError(), std::optional<int>(EIO));

  const mcusim::PseudoTerminal other;
  UseDevice(other.DevicePath());
  ASSERT_EQ(link.Connect(), 1);
  link.WriteFailed(first.get(), EPIPE);
  EXPECT_TRUE(link.IsOpen());
  EXPECT_EQ(link.HangUpError(), std::nullopt);
  link.Disconnect();
  EXPECT_EQ(link.HangUpError(), std::nullopt);
  EXPECT_EQ(losses.load(), 2);
}

// Where the process may use a real-time policy (root, CAP_SYS_NICE, RLIMIT_RTPRIO) the
// receive thread runs under one; elsewhere it keeps the normal policy and Connect succeeds.
TEST_F(SerialLinkTest, TheReceiveThreadIsRealTimeWhereThatIsAllowed) {
  const bool allowed = [] {
    bool result = false;
    std::thread probe([&] {
      sched_param param{};
      param.sched_priority = 1;
      result = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return result;
  }();
  const std::set<std::string> before = ThreadIds();
  ASSERT_EQ(link.Connect(), 1);
  std::string receiveThread;
  for (const std::string& id : ThreadIds()) {
    if (!before.contains(id)) receiveThread = id;
  }
  ASSERT_FALSE(receiveThread.empty());
  // A frame that came through shows the thread past its set-up.
  SendToLibrary(terminal, {0xF1, 0x0F, 0xF2});
  ASSERT_EQ(WaitForFrames(1).size(), 1u);
  EXPECT_EQ(SchedulingPolicy(receiveThread), allowed ? SCHED_FIFO : SCHED_OTHER);
}

}  // namespace
}  // namespace kmr4150::mcu::test
