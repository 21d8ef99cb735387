/*
 * Splits the present local time into the calendar fields of LocalTime.
 */
#include "SystemLocalClock.h"

#include <QDateTime>

namespace kmr4150 {

LocalTime SystemLocalClock::Now() const {
  // Read once for both halves: with two readings, midnight could fall between them and pair the
  // old date with the new time.
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  return {.year = date.year(),
          .month = date.month(),
          .day = date.day(),
          .hour = time.hour(),
          .minute = time.minute(),
          .second = time.second()};
}

}  // namespace kmr4150
