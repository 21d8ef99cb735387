// What the library's C++ interface offers beyond the exports: its options, why the port could
// not be opened or why the line was lost, and the MCU's information query.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "Protocol.h"
#include "ScriptedMcu.h"
#include "TestClock.h"
#include "UpdateLibrary.h"

namespace kmr4150::mcu::test {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kQ = kClassQuery;
constexpr std::uint8_t kA = kClassAction;

TEST(UpdateLibraryOptionsTest, TheDefaultDeviceIsTheBuiltInOne) {
  EXPECT_EQ(UpdateLibrary().DevicePath(), UpdateLibrary::BuiltInSerialDevice());
  EXPECT_EQ(UpdateLibrary::BuiltInSerialDevice(), std::string(KMR_MCU_SERIAL_DEVICE));
}

// A helper that failed to make a device leaves an empty path, which must never turn into the
// built-in one: the tests would send erase, write and restart to the real port.
TEST(UpdateLibraryOptionsTest, AnEmptyDevicePathIsNeverTheBuiltInOne) {
  UpdateLibrary library{{.devicePath = ""}};
  EXPECT_EQ(library.DevicePath(), "");
  EXPECT_EQ(library.Connect(), kMcuConnectPortUnavailable);
  EXPECT_EQ(library.LastOpenError(), ENOENT);
}

class UpdateLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(library.Connect(), 1); }

  TestClock clock;
  mcusim::PseudoTerminal terminal;
  UpdateLibrary library{{.devicePath = terminal.DevicePath(), .clock = &clock}};
  // Last, so that its thread ends before the state its responders use goes away.
  ScriptedMcu mcu{terminal};
};

// The MCU vanishes while a block is written: the block fails as any refused block does, and the
// library tells that the line hung up, with the system's reason, until the next Connect.
TEST_F(UpdateLibraryTest, TellsThatTheLineHungUpUntilTheNextConnect) {
  const std::filesystem::path image =
      std::filesystem::path(::testing::TempDir()) / "kmr_update_library_hang_up.bin";
  std::ofstream(image, std::ios::binary) << std::string(kApplicationOffset + 2 * kBlockLength, 'i');
  char version[9] = {};
  ASSERT_EQ(library.LoadBinFile(image.c_str(), version, sizeof version), 1);
  ASSERT_EQ(library.Start(), 1);
  mcu.Answer(kA, 4, {1});
  ASSERT_EQ(library.DoUpdate(), 1);
  EXPECT_EQ(library.HangUpError(), std::nullopt);

  mcu.On(kA, 4, [](const Request&) { return Bytes{}; });
  mcu.HangUpAfter(kA, 4);
  EXPECT_EQ(library.DoUpdate(), kMcuBlockRefused);
  EXPECT_EQ(library.HangUpError(), std::optional<int>(EIO));
  EXPECT_EQ(library.DoUpdate(), kMcuBlockRefused) << "every later command fails at once";
  EXPECT_EQ(library.HangUpError(), std::optional<int>(EIO));
  std::filesystem::remove(image);
}

TEST_F(UpdateLibraryTest, ADisconnectIsNoHangUp) {
  library.Disconnect();
  EXPECT_EQ(library.Reboot(), kMcuRebootRefused);
  EXPECT_EQ(library.HangUpError(), std::nullopt);
}

TEST_F(UpdateLibraryTest, QueriesWhatTheMcuSaysOfItself) {
  mcu.Answer(kQ, 1, {0});
  Bytes info(64, 0);
  const std::string fields[] = {"KMR4150", "V2.01", "board", "SN-42", "application"};
  const std::size_t offsets[] = {0, 8, 16, 32, 48};
  for (std::size_t i = 0; i < 5; ++i) {
    std::copy(fields[i].begin(), fields[i].end(), info.begin() + static_cast<long>(offsets[i]));
  }
  mcu.Answer(kQ, 2, info);
  mcu.Answer(kQ, 3, {'t', 'e', 'x', 't'});
  mcu.Answer(kQ, 5, {1});

  const McuInformation information = library.QueryMcuInformation();
  EXPECT_EQ(information.mode.code, 1);
  EXPECT_EQ(information.mode.value, 0);
  EXPECT_EQ(information.deviceInfo.code, 1);
  ASSERT_TRUE(information.deviceInfo.value);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ((*information.deviceInfo.value)[i], fields[i]);
  EXPECT_EQ(information.deviceText.code, 1);
  EXPECT_EQ(information.deviceText.value, "text");
  EXPECT_EQ(information.finishState.code, 1);
  EXPECT_EQ(information.finishState.value, 1);
  for (const Request& request : mcu.Requests()) {
    EXPECT_EQ(request.header.commandClass, kQ) << "the query changes nothing";
  }
}

// Without an answer to the mode query nothing else is asked.
TEST_F(UpdateLibraryTest, AnUnansweredModeQueryEndsTheInformationQuery) {
  mcu.On(kQ, 1, [](const Request&) { return Bytes{}; });
  const auto shortWaits = clock.ShortenAnswerWaits(20ms);
  const McuInformation information = library.QueryMcuInformation();
  EXPECT_EQ(information.mode.code, -4);
  EXPECT_FALSE(information.mode.value);
  EXPECT_EQ(information.deviceInfo.code, 0);
  EXPECT_FALSE(information.deviceInfo.value);
  EXPECT_EQ(mcu.Requests().size(), 1u);
}

}  // namespace
}  // namespace kmr4150::mcu::test
