// A close request (the title bar's close, Alt+F4) that comes while a command runs is carried
// out when the command ends, and not in its middle.
#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "BoardLock.h"
#include "UtilityFixture.h"
#include "files/FileLock.h"
#include "resources/ConfigTab1Template.h"
#include "resources/ConfigTab5Template.h"
#include "resources/MainDialogTemplate.h"

namespace kmr4150::test {
namespace {

constexpr int kTracker = 4;

class CloseDuringCommandTest : public UtilityFixture {
 protected:
  // The window system's close request, as the window manager sends it: delivered the way the
  // platform delivers it, which Qt drops for a window that a modal window blocks.
  void RequestClose() const {
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
        dialog->windowHandle());
  }

  // The visible message box, if one is up.
  static QMessageBox* ShownBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(window);
      if (box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
  }

  // The program's own message boxes, for a test that needs a box that really blocks.
  QtMessageBoxPresenter realBoxes;
  Platform withRealBoxes{timers,
                         realBoxes,
                         clock,
                         sleeper,
                         power,
                         eventJournal,
                         BoardWrites(realBoxes, timers, std::chrono::milliseconds(50))};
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

TEST_F(CloseDuringCommandTest, ACloseWhileTheRefusalBoxIsUpIsCarriedOutOnceTheBoxIsDismissed) {
  dialog = MakeUtility(withRealBoxes);
  dialog->show();
  timers.Advance(1000);
  files::FileLock other =
      files::FileLock::Acquire(settings::BoardLock::Path(), std::chrono::milliseconds(0));
  ASSERT_TRUE(other.Held()) << other.Reason();

  // Runs in the box's own event loop once the box is up, as a user's close would.
  bool sawBox = false;
  bool openWithBox = false;
  bool boxStayed = false;
  bool boxTookActivation = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const QPointer<QMessageBox> box = ShownBox();
    if (box == nullptr) return;
    poll.stop();
    sawBox = true;
    // The window under the box takes no input: a click on "Update" reads nothing.
    QPushButton& update = Control<QPushButton>(config_tab1::kUpdate);
    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {},
                      update.mapTo(dialog.get(), update.rect().center()));
    // The window manager activating the window: the box takes it, and with it the keys.
    dialog->activateWindow();
    QCoreApplication::processEvents();
    boxTookActivation = QApplication::activeWindow() == box;
    RequestClose();
    openWithBox = dialog->isVisible();
    boxStayed = box != nullptr && box->isVisible();
    if (box != nullptr) box->button(QMessageBox::Ok)->click();
  });
  poll.start();
  sim::ClearJournal();
  Click(config_tab1::kSetGps);

  ASSERT_TRUE(sawBox) << "no refusal box";
  EXPECT_EQ(CountCalls("SetGPSControl"), 0) << "written without the lock";
  EXPECT_EQ(CountCalls("GetMCUVersion"), 0) << "a click under the box reached the window";
  EXPECT_TRUE(boxTookActivation) << "the window under the box took the keys";
  EXPECT_TRUE(openWithBox) << "closed while its box was up";
  EXPECT_TRUE(boxStayed) << "the box went with the request";
  EXPECT_FALSE(dialog->isVisible()) << "the close request was dropped";
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(CloseDuringCommandTest, ACloseWithNoCommandRunningClosesAtOnce) {
  StartAndLetConfig1Finish();
  RequestClose();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

}  // namespace
}  // namespace kmr4150::test
