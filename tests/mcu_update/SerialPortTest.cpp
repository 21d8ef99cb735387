/*
 * Checks SerialPort against a pseudo-terminal instead of a real line. A test opens the terminal's
 * device path as the port under test and plays the far end through the PseudoTerminal object,
 * which sends, receives or hangs up. Reads and waits also take a WakeSignal, which stays unraised
 * where the line itself must end the wait. Bytes cross the terminal with some delay, so tests that
 * count queued input first poll for it against a deadline.
 */
#include <gtest/gtest.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "LineIo.h"
#include "SerialPort.h"
#include "WakeSignal.h"

namespace kmr4150::mcu::test {
namespace {

using namespace std::chrono_literals;

TEST(SerialPortTest, OpensConfiguredForTheMcuLine) {
  mcusim::PseudoTerminal terminal;
  const auto port = SerialPort::Open(terminal.DevicePath());
  ASSERT_NE(port, nullptr);

  termios settings{};
  ASSERT_EQ(tcgetattr(terminal.MasterFd(), &settings), 0);  // a master reports its slave's settings
  EXPECT_EQ(cfgetispeed(&settings), B115200);
  EXPECT_EQ(cfgetospeed(&settings), B115200);
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  // Any of these flags would alter or swallow binary data: ICRNL turns 0x0D into 0x0A, IXON takes
  // 0x11 and 0x13 as flow control. Below, ICANON would hold input back until a line ends.
  EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
}

TEST(SerialPortTest, ASecondOpenerIsRefusedUntilTheFirstCloses) {
  mcusim::PseudoTerminal terminal;
  auto first = SerialPort::Open(terminal.DevicePath());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SerialPort::Open(terminal.DevicePath()), nullptr);
  // The refusal must last only as long as the first port object lives, so destroying it has to
  // free the device.
  first.reset();
  EXPECT_NE(SerialPort::Open(terminal.DevicePath()), nullptr);
}

TEST(SerialPortTest, AMissingDeviceCannotBeOpened) {
  EXPECT_EQ(SerialPort::Open("/nonexistent/kmr4150-serial"), nullptr);
}

TEST(SerialPortTest, BytesTravelBothWaysUnchanged) {
  mcusim::PseudoTerminal terminal;
  const auto port = SerialPort::Open(terminal.DevicePath());
  ASSERT_NE(port, nullptr);
  const WakeSignal never;

  // All 256 values, so that the ones a terminal can treat specially, such as 0x03, 0x0A and 0x11,
  // are covered in both directions.
  const Bytes everyByte = [] {
    Bytes bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    return bytes;
  }();
  EXPECT_EQ(port->Write(everyByte), 256);
  EXPECT_EQ(ReceiveFromLibrary(terminal, 256, 2s), everyByte);

  SendToLibrary(terminal, everyByte);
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
  mcusim::PseudoTerminal terminal;
  const auto port = SerialPort::Open(terminal.DevicePath());
  ASSERT_NE(port, nullptr);
  SendToLibrary(terminal, {1, 2, 3});
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (port->QueuedInputBytes() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  // Without proof that the three bytes had arrived, the zero after the discard could just mean
  // that they were still on their way.
  ASSERT_EQ(port->QueuedInputBytes(), 3);
  port->DiscardQueues();
  EXPECT_EQ(port->QueuedInputBytes(), 0);
}

TEST(SerialPortTest, ARaisedSignalEndsWaitsAtOnce) {
  mcusim::PseudoTerminal terminal;
  const auto port = SerialPort::Open(terminal.DevicePath());
  ASSERT_NE(port, nullptr);
  WakeSignal stop;
  // Raised before either call and not lowered between them, so the first wait must not use the
  // signal up.
  stop.Raise();
  std::uint8_t byte = 0;
  EXPECT_EQ(port->ReadByte(byte, stop), SerialPort::ReadResult::kInterrupted);
  EXPECT_EQ(port->WaitForInput(stop), SerialPort::InputWait::kInterrupted);
}

TEST(SerialPortTest, AHungUpLineSaysSoInsteadOfTimingOut) {
  mcusim::PseudoTerminal terminal;
  const auto port = SerialPort::Open(terminal.DevicePath());
  ASSERT_NE(port, nullptr);
  terminal.HangUp();
  const WakeSignal never;
  std::uint8_t byte = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port->WaitForInput(never), SerialPort::InputWait::kHungUp);
  EXPECT_EQ(port->HangUpError(), EIO) << "the system's reason, though the read finds end of file";
  EXPECT_EQ(port->ReadByte(byte, never), SerialPort::ReadResult::kHungUp);
  EXPECT_EQ(port->HangUpError(), EIO);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms) << "the read waited for its time-out";
  const std::uint8_t frame[] = {0xF1, 0xF2};
  EXPECT_EQ(port->Write(frame), -1);
  EXPECT_EQ(errno, EIO);
}

}  // namespace
}  // namespace kmr4150::mcu::test
