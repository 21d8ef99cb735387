#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "BoardLock.h"
#include "OffscreenScreen.h"

int main(int argc, char** argv) {
  // Widgets need an application; tests run headless unless told otherwise, on the screen of
  // their test program (KMR_TEST_SCREEN: one the main dialog fits, or a small one).
  kmr4150::UseOffscreenScreen(KMR_TEST_SCREEN);
  // A board lock of the test's own: the system's is never touched, and tests running side by
  // side never wait for each other.
  const QTemporaryDir lockFolder;
  if (!lockFolder.isValid()) return 1;
  qputenv(kmr4150::settings::kBoardLockVariable,
          lockFolder.filePath(QStringLiteral("board.lock")).toLocal8Bit());
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
