// Renders the main window on the simulated board with each tab selected into PNG files:
//   kmr4150-utility-screenshots [OUTPUT_DIR]
// Runs headless on Qt's offscreen platform, on a screen the dialog fits, unless QT_QPA_PLATFORM
// says otherwise.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTabBar>
#include <cstdio>

#include "KMR4150SimControl.h"
#include "MakeUtility.h"
#include "OffscreenScreen.h"
#include "TabControl.h"
#include "platform/PowerService.h"
#include "platform/SystemPlatform.h"

namespace {

// Runs the event loop for a while, so staged reads and live refreshes tick for real.
void RunEventsFor(int ms) {
  const QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

int main(int argc, char* argv[]) {
  kmr4150::UseOffscreenScreen(KMR_OFFSCREEN_ORDINARY_SCREEN);
  QApplication application(argc, argv);
  application.setApplicationName(QStringLiteral("KMR4150_Utility"));
  const QDir output(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
  if (!QDir().mkpath(output.path())) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(output.path()));
    return 1;
  }

  kmr4150::RefusingPowerService power;  // rendering must never put the computer to sleep
  kmr4150::SystemPlatform system(power);
  const kmr4150::Utility dialog = kmr4150::MakeUtility(system.platform);
  dialog->show();
  // A battery alarm and system alarms, so that "Battery" and "Event" show them as a user sees them.
  kmr4150::sim::FireBatteryAlarm(2);
  kmr4150::sim::FireSystemAlarm(15);

  QTabBar& tabs = dialog->Tabs().Bar();
  for (int index = 0; index < tabs.count(); ++index) {
    tabs.setCurrentIndex(index);
    // Long enough for any page's staged read to fill it ("Tracker" takes eighteen ticks).
    RunEventsFor(2200);
    const QString name = QStringLiteral("tab-%1-%2.png")
                             .arg(index + 1)
                             .arg(tabs.tabText(index).toLower().replace(' ', '-'));
    const QString path = output.filePath(name);
    if (!dialog->grab().save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(path));
  }
  return 0;
}
