#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <thread>

#include "PseudoTerminal.h"
#include "SerialPort.h"
#include "WakeSignal.h"

namespace kmr4150::mcu::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

TEST(SerialPortTest, OpensConfiguredForTheMcuLine) {
  test::PseudoTerminal terminal;
  const auto port = SerialPort::Open(terminal.SlavePath());
  ASSERT_NE(port, nullptr);

  termios settings{};
  ASSERT_EQ(tcgetattr(terminal.MasterFd(), &settings), 0);  // a master reports its slave's settings
  EXPECT_EQ(cfgetispeed(&settings), B115200);
  EXPECT_EQ(cfgetospeed(&settings), B115200);
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
}

TEST(SerialPortTest, ASecondOpenerIsRefusedUntilTheFirstCloses) {
  test::PseudoTerminal terminal;
  auto first = SerialPort::Open(terminal.SlavePath());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SerialPort::Open(terminal.SlavePath()), nullptr);
  first.reset();
  EXPECT_NE(SerialPort::Open(terminal.SlavePath()), nullptr);
}

TEST(SerialPortTest, AMissingDeviceCannotBeOpened) {
  EXPECT_EQ(SerialPort::Open("/nonexistent/kmr4150-serial"), nullptr);
}

TEST(SerialPortTest, BytesTravelBothWaysUnchanged) {
  test::PseudoTerminal terminal;
  const auto port = SerialPort::Open(terminal.SlavePath());
  ASSERT_NE(port, nullptr);
  const WakeSignal never;

  const Bytes everyByte = [] {
    Bytes bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    return bytes;
  }();
  EXPECT_EQ(port->Write(everyByte), 256);
  EXPECT_EQ(terminal.Read(256, 2s), everyByte);

  terminal.Write(everyByte);
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (port->QueuedInputBytes() < 256 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(port->QueuedInputBytes(), 256);
  for (int i = 0; i < 256; ++i) {
    std::uint8_t byte = 0;
    ASSERT_EQ(port->ReadByte(byte, never), SerialPort::ReadResult::kByte);
    ASSERT_EQ(byte, i);
  }
  EXPECT_EQ(port->QueuedInputBytes(), 0);
}

TEST(SerialPortTest, DiscardDropsQueuedInput) {
  test::PseudoTerminal terminal;
  const auto port = SerialPort::Open(terminal.SlavePath());
  ASSERT_NE(port, nullptr);
  terminal.Write({1, 2, 3});
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (port->QueuedInputBytes() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(port->QueuedInputBytes(), 3);
  port->DiscardQueues();
  EXPECT_EQ(port->QueuedInputBytes(), 0);
}

TEST(SerialPortTest, ARaisedSignalEndsWaitsAtOnce) {
  test::PseudoTerminal terminal;
  const auto port = SerialPort::Open(terminal.SlavePath());
  ASSERT_NE(port, nullptr);
  WakeSignal stop;
  stop.Raise();
  std::uint8_t byte = 0;
  EXPECT_EQ(port->ReadByte(byte, stop), SerialPort::ReadResult::kInterrupted);
  EXPECT_FALSE(port->WaitForInput(stop));
}

}  // namespace
}  // namespace kmr4150::mcu::test
