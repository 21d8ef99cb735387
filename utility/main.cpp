#include <QApplication>
#include <QDBusConnection>

#include "KMR4150_UtilityApp.h"
#include "SingleInstance.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The window's application id on Wayland, which names its desktop entry: the name the
  // program was started by, as its window class on X11 (kmr4150-utility-simulated for the
  // simulated board's entry).
  QGuiApplication::setDesktopFileName(QCoreApplication::applicationName());
  kmr4150::SingleInstance instance(QDBusConnection::sessionBus());
  if (const auto handedOver = instance.ClaimOrHandOver()) return *handedOver;
  kmr4150::CKMR4150_UtilityApp utility;
  utility.InitInstance();
  return 0;
}
