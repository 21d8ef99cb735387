/*
 * Checks on a real exposed widget that QtSleeper blocks for the full pause, repaints that widget
 * meanwhile and leaves other events waiting.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/Sleeper.h"

namespace kmr4150::test {
namespace {

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Lets the event go on to the widget, which still paints itself.
    return false;
  }
  int paints = 0;
};

TEST(SleeperTest, SleepsTheWholePausePaintingTheKeptWidgetAndRunningNothingElse) {
  QWidget widget;
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  PaintCounter counter;
  widget.installEventFilter(&counter);
  bool timerRan = false;
  // Due at once, so it would run as soon as the pause handled events.
  QTimer::singleShot(0, [&] { timerRan = true; });

  QtSleeper sleeper;
  // Two full periods and a little more: paints are due at the start, after one period and after
  // two, hence at least three.
  constexpr int kPauseMs = 2 * QtSleeper::kRepaintPeriodMs + 10;
  QElapsedTimer elapsed;
  elapsed.start();
  sleeper.Sleep(kPauseMs, widget);

  EXPECT_GE(elapsed.elapsed(), kPauseMs);
  // At once, then after each full period.
  EXPECT_GE(counter.paints, 3);
  EXPECT_FALSE(timerRan) << "the pause blocks like a Sleep: no event is handled";
}

}  // namespace
}  // namespace kmr4150::test
