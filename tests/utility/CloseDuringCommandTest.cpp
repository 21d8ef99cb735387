// A close request (the title bar's close, Alt+F4) that comes while a command runs is carried
// out when the command ends, and not in its middle.
#include <QTimer>
#include <QWindow>

#include "BoardLock.h"
#include "UtilityFixture.h"
#include "files/FileLock.h"
#include "resources/ConfigTab5Template.h"
#include "resources/MainDialogTemplate.h"

namespace kmr4150::test {
namespace {

constexpr int kTracker = 4;

class CloseDuringCommandTest : public UtilityFixture {
 protected:
  // The window system's close request, as the window manager sends it.
  void RequestClose() const { dialog->windowHandle()->close(); }
};

TEST_F(CloseDuringCommandTest, ACloseDuringTrackerGetIsCarriedOutWhenGetHasEnded) {
  StartOnPage(kTracker);
  int pausesOpen = 0;
  sleeper.onPause = [&] {
    if (sleeper.pauses.size() == 1) RequestClose();
    pausesOpen += dialog->isVisible() ? 1 : 0;
  };
  bool openWithResult = false;
  messageBoxes.whileShown = [&] { openWithResult = dialog->isVisible(); };
  Click(config_tab5::kGetAll, kTracker);

  EXPECT_EQ(pausesOpen, 16) << "closed in the middle of Get";
  EXPECT_EQ(CountCalls("GetIMEI"), 1) << "Get did not run to its end";
  EXPECT_TRUE(openWithResult) << "its result was not shown over the open window";
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(CloseDuringCommandTest, ACloseDuringAWaitForTheBoardLockIsCarriedOutAfterTheWrite) {
  StartAndLetConfig1Finish();
  files::FileLock other =
      files::FileLock::Acquire(settings::BoardLock::Path(), std::chrono::milliseconds(0));
  ASSERT_TRUE(other.Held()) << other.Reason();
  bool openAfterRequest = false;
  QTimer::singleShot(10, dialog.get(), [&] {
    RequestClose();
    openAfterRequest = dialog->isVisible();
    other.Release();
  });
  sim::ClearJournal();
  dialog->Controls()[main_dialog::kSave].click();
  EXPECT_TRUE(openAfterRequest);
  EXPECT_EQ(CountCalls("SetFlashUpdate"), 1);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(CloseDuringCommandTest, ACloseWithNoCommandRunningClosesAtOnce) {
  StartAndLetConfig1Finish();
  RequestClose();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

}  // namespace
}  // namespace kmr4150::test
