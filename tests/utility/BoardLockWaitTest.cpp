// A command that waits for the board lock: the window keeps handling events meanwhile, takes no
// input, and the command writes when the lock comes or says who holds it when it does not.
#include <unistd.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <optional>

#include "BoardLock.h"
#include "UtilityFixture.h"
#include "files/FileLock.h"
#include "resources/ConfigTab1Template.h"
#include "resources/MainDialogTemplate.h"

namespace kmr4150::test {
namespace {

using std::chrono::milliseconds;

class BoardLockWaitTest : public UtilityFixture {
 protected:
  // Another program's hold on the board lock (another open file of it conflicts as one would).
  void HoldTheLock() {
    other = files::FileLock::Acquire(settings::BoardLock::Path(), milliseconds(0));
    ASSERT_TRUE(other.Held()) << other.Reason();
  }

  // What the refusal's message box says, naming the lock and its holder.
  static std::string Refusal() {
    return "Nothing was written to the board: the lock " + settings::BoardLock::Path() +
           " is held by utility_tests, process " + std::to_string(::getpid()) + " (waited 0.1 s).";
  }

  files::FileLock other;
};

TEST_F(BoardLockWaitTest, TheWindowHandlesEventsWhileWaitingBusyAndWritesOnceTheLockComes) {
  StartAndLetConfig1Finish();
  HoldTheLock();
  sim::ClearJournal();
  struct During {
    bool fired = false;
    bool windowEnabled = true;
    std::optional<Qt::CursorShape> cursor;
    int writes = -1;
  } during;
  // A timer of the event loop, as the window system's events are handled meanwhile.
  QTimer::singleShot(10, dialog.get(), [&] {
    during.fired = true;
    during.windowEnabled = dialog->isEnabled();
    if (const QCursor* cursor = QGuiApplication::overrideCursor()) during.cursor = cursor->shape();
    during.writes = CountCalls("SetWWANControl");
    other.Release();
  });
  ::testing::internal::CaptureStderr();
  Click(config_tab1::kSetWwan);
  const std::string said = ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(during.fired) << "no event was handled during the wait";
  EXPECT_FALSE(during.windowEnabled) << "the window took input meanwhile";
  EXPECT_EQ(during.cursor, Qt::BusyCursor);
  EXPECT_EQ(during.writes, 0) << "written before the lock was had";
  EXPECT_EQ(CountCalls("SetWWANControl"), 1);
  EXPECT_EQ(Status(), "Set WWAN Control success.");
  EXPECT_TRUE(messageBoxes.shown.empty());
  EXPECT_NE(said.find("waiting for the board lock"), std::string::npos) << said;
  // Afterwards as before.
  EXPECT_TRUE(dialog->isEnabled());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(BoardLockWaitTest, ARefusalNamesTheLockAndItsHolderInABoxOverThePageAndKeepsTheFailureText) {
  StartAndLetConfig1Finish();
  HoldTheLock();
  sim::ClearJournal();
  Click(config_tab1::kSetWwan);
  EXPECT_EQ(CountCalls("SetWWANControl"), 0);
  EXPECT_EQ(Status(), "Set WWAN Control failed!!!");
  ASSERT_EQ(messageBoxes.shown.size(), 1u);
  EXPECT_EQ(messageBoxes.shown[0].text.toStdString(), Refusal());
  EXPECT_EQ(messageBoxes.shown[0].owner, &dialog->Page(0));

  // The main dialog's own commands, over the dialog.
  messageBoxes.shown.clear();
  dialog->Controls()[main_dialog::kSave].click();
  EXPECT_EQ(Status(), "Update Flash Failed!!!");
  ASSERT_EQ(messageBoxes.shown.size(), 1u);
  EXPECT_EQ(messageBoxes.shown[0].text.toStdString(), Refusal());
  EXPECT_EQ(messageBoxes.shown[0].owner, dialog.get());
  EXPECT_TRUE(dialog->isEnabled());
}

TEST_F(BoardLockWaitTest, ACommandStartedDuringAWaitIsRefusedAtOnceSoThatNoneOvertakesAnother) {
  StartAndLetConfig1Finish();
  HoldTheLock();
  sim::ClearJournal();
  bool secondRan = true;
  bool secondWrote = true;
  QTimer::singleShot(10, dialog.get(), [&] {
    secondRan = platform.boardWrites.Run([&] { secondWrote = true; });
    secondWrote = secondWrote && secondRan;
    other.Release();
  });
  Click(config_tab1::kSetGps);
  EXPECT_FALSE(secondRan);
  EXPECT_FALSE(secondWrote);
  EXPECT_EQ(CountCalls("SetGPSControl"), 1) << "the first goes on when the lock comes";
  ASSERT_EQ(messageBoxes.shown.size(), 1u);
  EXPECT_EQ(messageBoxes.shown[0].text.toStdString(),
            "Nothing was written to the board: another command is waiting for the board lock " +
                settings::BoardLock::Path() + ".");
}

}  // namespace
}  // namespace kmr4150::test
