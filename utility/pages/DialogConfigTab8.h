#pragma once

#include <optional>
#include <vector>

#include "../ConfigPage.h"
#include "../NotificationReceiver.h"
#include "../platform/Platform.h"

namespace kmr4150 {

// "Event": the program's event log. Logs the device's system alarms and sleep key with the
// local time they arrived, whether the page is shown or not, and puts the computer to sleep
// on the sleep key. Each line it logs, and a failed suspend, goes into the journal too.
class CDialogConfigTab8 final : public ConfigPage {
  Q_OBJECT

 public:
  // The log keeps the latest lines only.
  static constexpr int kMaxLines = 100;

  CDialogConfigTab8(QWidget& parent, const Platform& platform);
  void OnInitDialog() override;
  // Withdraws the two callbacks and stops receiving their notifications.
  void OnCloseDialog() override;

  // The device library's notifications, on the library's thread (or several): each stamps
  // its event with the local time and hands it on to the user-interface thread.
  static void SystemAlarmCallBack(std::int32_t flags);
  static void KeyCallBack();

 private:
  // A line of the log with what the journal records of it. Stamped only once it is kept,
  // since of a storm's lines most never are.
  struct EventLine {
    LocalTime stamp;
    QString text;
    std::optional<EventKind> kind;  // none for a line of the page's own, which is not recorded
    std::int32_t value = 0;
  };

  void OnNotifications(const notify::PendingNotifications& batch);
  void OnSleepKey(const LocalTime& stamp);
  // Appends the lines in their order, dropping the oldest beyond the limit first, and
  // scrolls the last one into view; records in the journal the lines it appends.
  void AddEventLines(std::vector<EventLine> lines);

  PowerService& power_;
  MessageBoxPresenter& messageBoxes_;
  const LocalClock& clock_;
  EventJournal& journal_;
  NotificationReceiver notifications_;
};

}  // namespace kmr4150
