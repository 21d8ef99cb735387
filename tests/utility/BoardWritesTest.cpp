/*
 * Presses the button of each command in a table twice, first while the test itself holds the board
 * lock and then with the lock free. A press opens the page, clears what was recorded before,
 * clicks and returns the captured stderr, so the journal, the status line and that text all speak
 * of one command. The lock has to be released between the two presses, which the scope of its
 * holder does. The Tracker's command has a second test because it also shows its result in a
 * message box.
 */
#include <QPushButton>
#include <algorithm>
#include <iterator>
#include <string_view>

#include "BoardLock.h"
#include "UtilityFixture.h"
#include "files/FileLock.h"
#include "resources/ConfigTab1Template.h"
#include "resources/ConfigTab2Template.h"
#include "resources/ConfigTab3Template.h"
#include "resources/ConfigTab5Template.h"
#include "resources/MainDialogTemplate.h"

namespace kmr4150::test {
namespace {

// Lies below the tab indexes, which start at 0, so it cannot be mistaken for a page.
constexpr int kMainDialog = -1;

// A command that changes the board's settings: its button, its first device call and the
// texts it ends with.
struct WriteCommand {
  int page;  // tab index, or kMainDialog
  ButtonId button;
  // The name as the journal records it. With the lock free it must appear exactly once, so a
  // command that makes several device calls is listed by its first.
  const char* call;
  const char* success;
  // Shown when the lock is refused, and compared in full. The Tracker's text therefore names all
  // sixteen of its items, as none of them gets written.
  const char* failure;
};

// A new command that writes to the board needs a row here to be covered by the lock test. Rows may
// stand in any order, since each press selects its own page and the Tracker's row is looked up by
// its call.
const WriteCommand kWriteCommands[] = {
    {0, config_tab1::kSetWwan, "SetWWANControl", "Set WWAN Control success.",
     "Set WWAN Control failed!!!"},
    {0, config_tab1::kSetWifi, "SetWiFiControl", "Set WiFi Control success.",
     "Set WiFi Control failed!!!"},
    {0, config_tab1::kSetBt, "SetBTControl", "Set BT Control success.", "Set BT Control failed!!!"},
    {0, config_tab1::kSetGps, "SetGPSControl", "Set GPS Control success.",
     "Set GPS Control failed!!!"},
    {0, config_tab1::kSetWatchdog, "SetWatchdogControl", "Set Watchdog Control success.",
     "Set Watchdog Control failed!!!"},
    {0, config_tab1::kSetWatchdogTimeout, "SetWatchdogTimer", "Set Watchdog Timer success.",
     "Set Watchdog Timer failed!!!"},
    {1, config_tab2::kSelectSimCard, "SetSIMCardSelect", "Set SIM Card Select Success.",
     "Set SIM Card Select Failed!!!"},
    {1, config_tab2::kSetGpo, "SetGPOControl", "Set GPO success.", "Set GPO failed!!!"},
    {1, config_tab2::kSetProgramLed, "SetProgramLEDControl", "Set Program LED Control Success.",
     "Set Program LED Control Failed!!!"},
    {1, config_tab2::kSetWakeOnLan, "SetWakeOnLanControl", "Set Wake On Lan Success.",
     "Set Wake On Lan Failed!!!"},
    {1, config_tab2::kSetExternal12V, "SetExternal12VControl", "Set External 12V Control Success.",
     "Set External 12V Control Failed!!!"},
    {1, config_tab2::kSetExternal5V, "SetExternal5VControl", "Set External 5V Control Success.",
     "Set External 5V Control Failed!!!"},
    {2, config_tab3::kSetVoltageLevel, "SetStartupShutdownOption",
     "Set Startup Shutdown Option Success.", "Set Startup Shutdown Option Failed!!!"},
    {2, config_tab3::kSetDelayTime, "SetDelayTimeOption", "Set Delay Time Option Success.",
     "Set Delay Time Option Failed!!!"},
    {2, config_tab3::kSetAlarm, "SetRTCControl", "Set RTC Control Success.",
     "Set RTC Control Failed!!!"},
    // The device's clock is set first: without the lock, that is what fails.
    {2, config_tab3::kSetAlarmTimer, "SetRTCTimer", "Set Alarm Timer Success.",
     "Set RTC Timer Failed!!!"},
    {4, config_tab5::kSetAll, "Set3GAPN", "Set all data finished.",
     "Set all data finished, but these failed: WWAN APN, WWAN DNS1, WWAN DNS2, Server IP, "
     "Server Port, Machine Name, Phone Number, Tracker, Tracker Mode, Activation Time, "
     "Send Period, Acceleration Force, Tilt Angle, SMS, SMS Coding Type, SMS Content."},
    {kMainDialog, main_dialog::kSave, "SetFlashUpdate", "Update Flash Success.",
     "Update Flash Failed!!!"},
    {kMainDialog, main_dialog::kLoadDefault, "SetLoadDefault", "Load Default Success.",
     "Load Default Failed!!!"},
};

class BoardWritesTest : public UtilityFixture {
 protected:
  // Presses the command's button on its page, opened with its staged read over; returns
  // what the program said on stderr meanwhile.
  std::string Press(const WriteCommand& command) {
    // The main dialog's buttons belong to no tab, so there is no page to open and no staged read
    // to let finish.
    if (command.page != kMainDialog) {
      SelectTab(command.page);
      timers.Advance(2000);
    }
    // Cleared only after the page has been opened, because the page's own reads would otherwise
    // count as calls of the command.
    sim::ClearJournal();
    messageBoxes.shown.clear();
    ::testing::internal::CaptureStderr();
    // Main dialog buttons are reached through the dialog's own controls, while Click looks on the
    // page with the given index.
    if (command.page == kMainDialog) {
      dialog->Controls()[command.button].click();
    } else {
      Click(command.button, command.page);
    }
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(BoardWritesTest, WhileAnotherProgramHoldsTheBoardLockNoCommandWritesAndEachSaysItFailed) {
  const std::string lockPath = settings::BoardLock::Path();
  StartAndLetConfig1Finish();
  for (const WriteCommand& command : kWriteCommands) {
    SCOPED_TRACE(command.call);
    {
      // Another open file of the same lock conflicts as another program's would.
      const files::FileLock other = files::FileLock::Acquire(lockPath, std::chrono::seconds(1));
      // Without the lock in hand the command would simply write, and the checks below would fail
      // for the wrong reason.
      ASSERT_TRUE(other.Held()) << other.Reason();
      const std::string said = Press(command);
      // An empty journal means that reads are left out too: a refused command does not re-read its
      // group.
      EXPECT_TRUE(sim::Journal().empty()) << "the device was called";
      EXPECT_EQ(Status().toStdString(), command.failure);
      // Two messages are expected on stderr, one when the wait begins and one naming the holder
      // when it ends in vain. The holder is this test program itself.
      EXPECT_NE(said.find("waiting for the board lock " + lockPath), std::string::npos) << said;
      EXPECT_NE(said.find("the lock " + lockPath + " is held by utility_tests, process "),
                std::string::npos)
          << said;
    }
    // Free again, the same command writes.
    const std::string said = Press(command);
    // The first press left nothing behind that blocks the second: the refusal is not remembered
    // once the lock is free.
    EXPECT_EQ(CountCalls(command.call), 1);
    EXPECT_EQ(Status().toStdString(), command.success);
    EXPECT_EQ(said, "") << "nothing to say without a wait";
  }
}

TEST_F(BoardWritesTest, TrackerSetWithoutTheLockShowsItsFailureInItsMessageBoxWithoutPausing) {
  StartAndLetConfig1Finish();
  // The Tracker's "Set", found by its first call so that rows added elsewhere do not move it.
  const auto found = std::ranges::find_if(
      kWriteCommands, [](const WriteCommand& c) { return std::string_view(c.call) == "Set3GAPN"; });
  // Stops the test before the end iterator is dereferenced, should the row be renamed or removed.
  ASSERT_NE(found, std::end(kWriteCommands));
  const WriteCommand& set = *found;
  const files::FileLock other =
      files::FileLock::Acquire(settings::BoardLock::Path(), std::chrono::seconds(1));
  ASSERT_TRUE(other.Held()) << other.Reason();
  // Drops pauses recorded during the start, so that the check at the end covers only the press,
  // including the opening of the page.
  sleeper.pauses.clear();
  Press(set);
  // The lock's refusal, then the command's own result.
  ASSERT_EQ(messageBoxes.shown.size(), 2u);
  // Only the beginning is compared, as the rest depends on the lock's path, the process number and
  // the time waited.
  EXPECT_TRUE(messageBoxes.shown[0].text.startsWith("Nothing was written to the board: the lock "));
  EXPECT_EQ(messageBoxes.shown[1].text.toStdString(), set.failure);
  EXPECT_TRUE(sleeper.pauses.empty());
}

}  // namespace
}  // namespace kmr4150::test
