// A command that waits for the board lock: the window keeps handling events meanwhile, takes no
// input, and the command writes when the lock comes or says who holds it when it does not.
#include <unistd.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <optional>

#include "AlarmRed.h"
#include "BoardLock.h"
#include "LockWaitNotice.h"
#include "UtilityFixture.h"
#include "files/FileLock.h"
#include "files/LockHolder.h"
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

// The strongest contrast between any pixel of image and its background (a pixel just inside
// its frame): the text's own colour, where its strokes cover whole pixels.
double TextContrast(const QImage& image) {
  const QColor background = image.pixelColor(3, 3);
  double strongest = 1.0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      strongest = std::max(strongest, ContrastRatio(image.pixelColor(x, y), background));
    }
  }
  return strongest;
}

TEST_F(BoardLockWaitTest, TheWaitSaysOverTheGreyedDialogWhichLockWhoHoldsItAndTheSecondsLeft) {
  platform.boardWrites = BoardWrites(messageBoxes, timers, std::chrono::seconds(10));
  StartAndLetConfig1Finish();
  const std::string path = settings::BoardLock::Path();
  const auto expected = [&](const std::string& holder, int secondsLeft) {
    return QString::fromStdString("Waiting for the board lock " + path + "\nheld by " + holder +
                                  "\n" + std::to_string(secondsLeft) + " s left");
  };
  const auto sayHolder = [&](const std::string& record) {
    std::ofstream(path, std::ios::trunc) << record;
  };
  struct Palette {
    const char* name;
    QColor face;  // nullptr-like: an invalid colour keeps the desktop's palette
    QColor text;
  };
  const Palette palettes[] = {
      {"the desktop's palette", QColor(), QColor()},
      {"a dark theme with dim text", QColor(0x2a, 0x2a, 0x2a), QColor(0x55, 0x55, 0x55)}};
  for (const Palette& p : palettes) {
    SCOPED_TRACE(p.name);
    if (p.face.isValid()) {
      QPalette palette = dialog->palette();
      palette.setColor(QPalette::Window, p.face);
      palette.setColor(QPalette::WindowText, p.text);
      dialog->setPalette(palette);
    }
    HoldTheLock();
    std::vector<QString> said;
    bool overTheGreyedDialog = false;
    double contrast = 0;
    QTimer::singleShot(10, dialog.get(), [&] {
      auto* notice = dialog->findChild<QWidget*>(QString::fromLatin1(LockWaitNotice::kObjectName));
      if (notice == nullptr) return other.Release();
      overTheGreyedDialog = !dialog->isEnabled() && notice->isVisible() &&
                            dialog->rect().contains(notice->geometry()) &&
                            dialog->children().last() == notice;
      contrast = TextContrast(notice->grab().toImage());
      said.push_back(notice->accessibleName());
      timers.Advance(1000);
      said.push_back(notice->accessibleName());
      sayHolder("");  // a holder that does not say who it is
      timers.Advance(2500);
      said.push_back(notice->accessibleName());
      sayHolder(files::LockHolderRecord("kmr4150-settings", ::getppid()));
      timers.Advance(500);
      said.push_back(notice->accessibleName());
      other.Release();
    });
    sim::ClearJournal();
    Click(config_tab1::kSetWwan);
    const std::string us = "utility_tests, process " + std::to_string(::getpid());
    const std::string settingsProgram = "kmr4150-settings, process " + std::to_string(::getppid());
    EXPECT_EQ(said,
              (std::vector<QString>{expected(us, 10), expected(us, 9),
                                    expected("another program", 7), expected(settingsProgram, 6)}));
    EXPECT_TRUE(overTheGreyedDialog);
    EXPECT_GE(contrast, 4.5);
    EXPECT_EQ(CountCalls("SetWWANControl"), 1);
    EXPECT_EQ(dialog->findChild<QWidget*>(QString::fromLatin1(LockWaitNotice::kObjectName)),
              nullptr)
        << "gone with the wait";
  }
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
