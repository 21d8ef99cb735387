#include "Sleeper.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <algorithm>

namespace kmr4150 {

void QtSleeper::Sleep(int ms, QWidget& keptPainted) {
  constexpr qint64 kRepaintPeriodUs = qint64{kRepaintPeriodMs} * 1000;
  const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
  while (true) {
    // Painted at once, so that the position just set shows, and again every period in case
    // the window was uncovered meanwhile: no event is handled until the pause is over.
    keptPainted.repaint();
    const qint64 remainingUs = deadline.remainingTimeNSecs() / 1000;
    if (remainingUs <= 0) return;
    QThread::usleep(static_cast<unsigned long>(std::min(remainingUs, kRepaintPeriodUs)));
    if (deadline.hasExpired()) return;
  }
}

}  // namespace kmr4150
