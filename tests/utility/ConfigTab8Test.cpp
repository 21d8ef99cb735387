#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <thread>

#include "UtilityFixture.h"
#include "pages/DialogConfigTab6.h"
#include "pages/DialogConfigTab8.h"
#include "platform/QtTimerService.h"
#include "resources/ConfigTab8Template.h"

namespace kmr4150::test {
namespace {

using namespace config_tab8;

constexpr int kEvent = 7;

class ConfigTab8Test : public UtilityFixture {
 protected:
  QListWidget& Log() const { return Control<QListWidget>(kEventLog, kEvent); }
  QStringList Lines() const {
    QStringList lines;
    for (int row = 0; row < Log().count(); ++row) lines << Log().item(row)->text();
    return lines;
  }
};

TEST_F(ConfigTab8Test, AlarmBitsAreLoggedInTheirOrderWithTheUnpaddedLocalTime) {
  struct Case {
    std::int32_t flags;
    QStringList texts;
  };
  const Case cases[] = {
      {15, {"Over voltage", "Lower voltage", "Over temperature", "Lower temperature"}},
      {1, {"Over voltage"}},
      {10, {"Lower voltage", "Lower temperature"}},
      {0x104, {"Over temperature"}},  // only the low bits count
      {16, {}},
      {256, {}},
      {0, {}},
  };
  Start();  // "Config 1" is shown: the log works whatever the page
  for (const Case& c : cases) {
    Log().clear();
    sim::FireSystemAlarm(c.flags);
    DeliverNotifications();
    QStringList expected;
    for (const QString& text : c.texts) expected << "2018/5/8 9:3:7 " + text;
    EXPECT_EQ(Lines(), expected) << c.flags;
  }
  EXPECT_TRUE(Log().selectedItems().isEmpty()) << "logging selects nothing";
}

TEST_F(ConfigTab8Test, LineIsStampedWhenTheNotificationArrivesNotWhenItIsShown) {
  Start();
  clock.Set(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
  sim::FireSystemAlarm(2);
  ASSERT_TRUE(sim::WaitForNotifications(std::chrono::seconds(5)));
  clock.Set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
  HandOverNotifications();
  EXPECT_EQ(Lines(), QStringList{"2026/12/14 23:59:59 Lower voltage"});
}

TEST_F(ConfigTab8Test, SleepKeyLogsSuspendsAndLogsTheSuspension) {
  Start();
  SelectTab(2);
  clock.SetTicking(true);  // the second line has its own, later stamp
  sim::FireKey();
  DeliverNotifications();
  EXPECT_EQ(power.suspendRequests, 1);
  EXPECT_EQ(Lines(),
            (QStringList{"2018/5/8 9:3:7 Sleep Key", "2018/5/8 9:3:8 The system is suspended."}));
  EXPECT_TRUE(messageBoxes.shown.empty());
}

TEST_F(ConfigTab8Test, FailedSuspendShowsItsMessageBoxAndLogsNothingMore) {
  power.succeeds = false;
  Start();
  sim::FireKey();
  DeliverNotifications();
  EXPECT_EQ(power.suspendRequests, 1);
  EXPECT_EQ(Lines(), QStringList{"2018/5/8 9:3:7 Sleep Key"});
  ASSERT_EQ(messageBoxes.shown.size(), 1u);
  EXPECT_EQ(messageBoxes.shown[0].text, "Suspend Failed!!!");
  EXPECT_EQ(messageBoxes.shown[0].owner, &dialog->Page(kEvent));
}

TEST_F(ConfigTab8Test, EachLineGoesToTheJournalAsShownAndSoDoesAFailedSuspend) {
  power.succeeds = false;
  Start();
  sim::FireSystemAlarm(5);
  sim::FireKey();
  DeliverNotifications();
  power.succeeds = true;
  clock.SetTicking(true);
  sim::FireKey();
  DeliverNotifications();
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(eventJournal.events, (std::vector<JournalEvent>{
                                     {EventKind::kSystemAlarm, lines[0].toStdString(), 5},
                                     {EventKind::kSystemAlarm, lines[1].toStdString(), 5},
                                     {EventKind::kSleepKey, lines[2].toStdString(), 0},
                                     {EventKind::kSuspendFailed, "Suspend Failed!!!", 0},
                                     {EventKind::kSleepKey, lines[3].toStdString(), 0},
                                     {EventKind::kSuspended, lines[4].toStdString(), 0},
                                 }));
  EXPECT_EQ(lines[1], "2018/5/8 9:3:7 Over temperature");
  EXPECT_EQ(lines[4], "2018/5/8 9:3:8 The system is suspended.");
}

TEST_F(ConfigTab8Test, OfABurstOnlyTheLinesKeptGoToTheJournal) {
  Start();
  // 130 alarms told apart by bits the page does not show.
  for (std::int32_t i = 0; i < 130; ++i) CDialogConfigTab8::SystemAlarmCallBack(1 | i << 8);
  HandOverNotifications();
  EXPECT_EQ(Lines().size(), 100);
  ASSERT_EQ(eventJournal.events.size(), 100u);
  EXPECT_EQ(eventJournal.events.front(),
            (JournalEvent{EventKind::kSystemAlarm, "2018/5/8 9:3:7 Over voltage", 1 | 30 << 8}));
  EXPECT_EQ(eventJournal.events.back().value, 1 | 129 << 8);
}

TEST_F(ConfigTab8Test, NotificationsArrivingWhileTheMessageBoxIsOpenKeepTheirOrder) {
  power.succeeds = false;
  Start();
  // The box's own event loop would hand over what arrives while it is open.
  messageBoxes.whileShown = [] {
    CDialogConfigTab8::SystemAlarmCallBack(2);
    QCoreApplication::sendPostedEvents();
  };
  CDialogConfigTab8::KeyCallBack();
  CDialogConfigTab8::SystemAlarmCallBack(1);
  QCoreApplication::sendPostedEvents();
  // What arrived while the box was open is handed over once it is closed.
  messageBoxes.whileShown = nullptr;
  HandOverNotifications();
  EXPECT_EQ(Lines(), (QStringList{"2018/5/8 9:3:7 Sleep Key", "2018/5/8 9:3:7 Over voltage",
                                  "2018/5/8 9:3:7 Lower voltage"}));
}

// After each batch the log rests, so that a storm leaves the window time for its input:
// what comes meanwhile waits for the rest to end and goes together, in its order.
TEST_F(ConfigTab8Test, WhatComesWhileTheLogRestsAfterABatchGoesWhenTheRestEnds) {
  Start();
  CDialogConfigTab8::SystemAlarmCallBack(1);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Lines(), QStringList{"2018/5/8 9:3:7 Over voltage"}) << "after a quiet time, at once";
  CDialogConfigTab8::SystemAlarmCallBack(2);
  CDialogConfigTab8::KeyCallBack();
  QCoreApplication::sendPostedEvents();
  timers.Advance(NotificationReceiver::kRestMs - 1);
  EXPECT_EQ(Lines().size(), 1) << "held by the rest";
  EXPECT_EQ(power.suspendRequests, 0);
  timers.Advance(1);
  EXPECT_EQ(Lines(), (QStringList{"2018/5/8 9:3:7 Over voltage", "2018/5/8 9:3:7 Lower voltage",
                                  "2018/5/8 9:3:7 Sleep Key",
                                  "2018/5/8 9:3:7 The system is suspended."}));
  EXPECT_EQ(power.suspendRequests, 1);
}

// The same rest on Qt's own timers and event loop, whose timer ends it.
TEST_F(ConfigTab8Test, TheRestEndsOnTheRealEventLoop) {
  QtTimerService qtTimers;
  Platform qtPlatform{qtTimers, messageBoxes, clock, sleeper, power, eventJournal};
  dialog.reset();
  dialog = MakeUtility(qtPlatform);
  dialog->show();
  CDialogConfigTab8::SystemAlarmCallBack(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Lines().size() == 1; }, 5000));
  CDialogConfigTab8::SystemAlarmCallBack(2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Lines().size() == 2; }, 5000));
  EXPECT_EQ(Lines().back(), "2018/5/8 9:3:7 Lower voltage");
  dialog.reset();  // before its timers
}

// At a normal rate: 120 in all, fewer than are ever merged, so that each gets its line.
TEST_F(ConfigTab8Test, SeveralThreadsAtOnceKeepTheLatestHundredLinesInArrivalOrder) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 30;
  constexpr int kLinesKept = 100;
  Start();
  SelectTab(kEvent);
  clock.SetTicking(true);  // every notification gets its own second
  const QDateTime start = clock.Current();

  std::atomic<int> running{kThreads};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([t, &running] {
      // Thread t raises alarm bit t only, so that each line tells its sender.
      for (int i = 0; i < kPerThread; ++i) CDialogConfigTab8::SystemAlarmCallBack(1 << t);
      --running;
    });
  }
  while (running > 0) QCoreApplication::processEvents();
  for (auto& sender : senders) sender.join();
  HandOverNotifications();

  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), kLinesKept);
  // Stamps are taken in arrival order, one second apart: the lines are the last hundred.
  constexpr int kTotal = kThreads * kPerThread;
  for (int row = 0; row < lines.size(); ++row) {
    const QDateTime stamp = start.addSecs(kTotal - kLinesKept + row);
    ASSERT_TRUE(lines[row].startsWith(QString::asprintf(
        "%d/%d/%d %d:%d:%d ", stamp.date().year(), stamp.date().month(), stamp.date().day(),
        stamp.time().hour(), stamp.time().minute(), stamp.time().second())))
        << "row " << row << ": " << lines[row].toStdString();
  }
  // The newest line is the current one and scrolled into view.
  EXPECT_EQ(Log().currentRow(), kLinesKept - 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(Log().verticalScrollBar()->value(), Log().verticalScrollBar()->maximum());
}

// A storm: far more notifications than the user-interface thread takes meanwhile. Identical
// ones merge into the latest pending one, which a line follows that says how many and when
// the last came; other ones make room by dropping the oldest, which the last line counts.
TEST_F(ConfigTab8Test, AStormIsLoggedAsWhatCameLastAndALineThatSaysHowManyWereMergedOrDropped) {
  constexpr int kStorm = 5000;
  const QDateTime first(QDate(2018, 5, 8), QTime(9, 3, 7));
  // Notification i is stamped i seconds after the first.
  const auto stamp = [&](int i) {
    const QDateTime at = first.addSecs(i);
    return QString::asprintf("%d/%d/%d %d:%d:%d ", at.date().year(), at.date().month(),
                             at.date().day(), at.time().hour(), at.time().minute(),
                             at.time().second());
  };
  Start();
  SelectTab(kEvent);
  const auto storm = [&](std::int32_t (*flags)(int i)) {
    Log().clear();
    clock.Set(first);
    clock.SetTicking(true);  // one second later for each notification
    // The user-interface thread takes nothing meanwhile: it is this one.
    for (int i = 0; i < kStorm; ++i) CDialogConfigTab8::SystemAlarmCallBack(flags(i));
    HandOverNotifications();
    clock.SetTicking(false);
    return Lines();
  };
  const QRegularExpression merged("^(.*) (\\d+) more of the same, merged$");
  const QRegularExpression dropped("^(.*) (\\d+) earlier notifications dropped in a storm$");

  // Identical: the last line stands for the last n, the one before is the one they merged into.
  QStringList lines = storm([](int) { return 1; });
  ASSERT_EQ(lines.size(), 100);
  QRegularExpressionMatch match = merged.match(lines[99]);
  ASSERT_TRUE(match.hasMatch()) << lines[99].toStdString();
  const int mergedCount = match.captured(2).toInt();
  EXPECT_GT(mergedCount, 0);
  EXPECT_EQ(match.captured(1) + " ", stamp(kStorm - 1)) << "the time of the last";
  EXPECT_EQ(lines[98], stamp(kStorm - 1 - mergedCount) + "Over voltage");
  EXPECT_EQ(lines[97], stamp(kStorm - 2 - mergedCount) + "Over voltage") << "each its own before";

  // Each its own: the latest ones have their lines, and the last says how many made room.
  lines = storm([](int i) { return 1 + 16 * i; });
  ASSERT_EQ(lines.size(), 100);
  match = dropped.match(lines[99]);
  ASSERT_TRUE(match.hasMatch()) << lines[99].toStdString();
  EXPECT_GT(match.captured(2).toInt(), 0);
  EXPECT_EQ(match.captured(1) + " ", stamp(kStorm)) << "read when shown";
  for (int row = 0; row < 99; ++row)
    EXPECT_EQ(lines[row], stamp(kStorm - 99 + row) + "Over voltage") << row;
}

TEST_F(ConfigTab8Test, NotificationsWhileTheMainWindowClosesTouchNothingOfIt) {
  Start();
  std::atomic<bool> stop{false};
  // The device library's thread and two more, raising every kind of notification at a
  // brisk but bounded rate.
  std::vector<std::thread> senders;
  senders.emplace_back([&] {
    while (!stop) {
      sim::FireSystemAlarm(15);
      sim::FireBatteryAlarm(1);
      sim::FireKey();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int t = 0; t < 2; ++t) {
    senders.emplace_back([&] {
      while (!stop) {
        CDialogConfigTab8::SystemAlarmCallBack(3);
        CDialogConfigTab8::KeyCallBack();
        CDialogConfigTab6::BatteryCallBack(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
  ASSERT_GT(Log().count(), 0);
  SetAppMainWindow(nullptr);
  dialog.reset();
  const int suspendsWhenClosed = power.suspendRequests;
  // Late notifications and the queued hand-overs find nothing to touch.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
  stop = true;
  for (auto& sender : senders) sender.join();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(power.suspendRequests, suspendsWhenClosed);
}

}  // namespace
}  // namespace kmr4150::test
