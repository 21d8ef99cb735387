/*
 * Sets one environment variable for Qt's start, keeping a value that already carries a
 * configuration, such as "offscreen:configfile=a.json".
 */
#include "OffscreenScreen.h"

#include <QByteArray>
#include <QtGlobal>

namespace kmr4150 {

void UseOffscreenScreen(const char* configPath) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && platform != "offscreen") return;
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + configPath);
}

}  // namespace kmr4150
