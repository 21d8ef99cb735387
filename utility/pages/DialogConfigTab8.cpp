#include "DialogConfigTab8.h"

#include <QListWidget>
#include <utility>
#include <vector>

#include "../resources/ConfigTab8Template.h"
#include "KMR4150.h"

namespace kmr4150 {
namespace {

using namespace config_tab8;

// Never destroyed: the device library may call back until the process ends. One relay for
// both notifications, so that alarms and keys keep their order between them.
notify::NotificationRelay& EventRelay() {
  static auto& relay = *new notify::NotificationRelay();
  return relay;
}

// The alarm bits in the order they are logged; texts of static data, which lines share.
const struct {
  std::int32_t bit;
  QString text;
} kAlarmBits[] = {
    {1, QStringLiteral("Over voltage")},
    {2, QStringLiteral("Lower voltage")},
    {4, QStringLiteral("Over temperature")},
    {8, QStringLiteral("Lower temperature")},
};

QString Stamped(const LocalTime& stamp, const QString& text) {
  return QString::asprintf("%d/%d/%d %d:%d:%d ", stamp.year, stamp.month, stamp.day, stamp.hour,
                           stamp.minute, stamp.second) +
         text;
}

// Under a storm, what stands for the notifications merged into the one logged above it.
QString MergedText(const notify::Notification& notification) {
  return QStringLiteral("%1 more of the same, merged").arg(notification.merged);
}

}  // namespace

CDialogConfigTab8::CDialogConfigTab8(QWidget& parent, const Platform& platform)
    : ConfigPage(kConfigTab8Template, parent),
      power_(platform.power),
      messageBoxes_(platform.messageBoxes),
      clock_(platform.clock),
      journal_(platform.journal),
      notifications_(
          EventRelay(), platform.clock, platform.timers,
          [this](const notify::PendingNotifications& batch) { OnNotifications(batch); }) {}

void CDialogConfigTab8::OnCloseDialog() {
  RegisterSystemAlarmCallBackFunction(nullptr);
  RegisterKeyCallBackFunction(nullptr);
  notifications_.Detach();
}

void CDialogConfigTab8::OnInitDialog() {
  notifications_.Attach();
  RegisterSystemAlarmCallBackFunction(SystemAlarmCallBack);
  RegisterKeyCallBackFunction(KeyCallBack);
}

void CDialogConfigTab8::SystemAlarmCallBack(std::int32_t flags) {
  EventRelay().Post(notify::NotificationKind::kSystemAlarm, flags);
}

void CDialogConfigTab8::KeyCallBack() { EventRelay().Post(notify::NotificationKind::kSleepKey, 0); }

void CDialogConfigTab8::OnNotifications(const notify::PendingNotifications& batch) {
  std::vector<EventLine> alarmLines;  // not yet in the log
  for (const notify::Notification& notification : batch.notifications) {
    switch (notification.kind) {
      case notify::NotificationKind::kSystemAlarm: {
        const auto before = alarmLines.size();
        for (const auto& alarm : kAlarmBits) {
          if ((notification.value & alarm.bit) != 0)
            alarmLines.push_back(
                {notification.stamp, alarm.text, EventKind::kSystemAlarm, notification.value});
        }
        if (notification.merged != 0 && alarmLines.size() != before) {
          alarmLines.push_back({notification.lastStamp, MergedText(notification),
                                EventKind::kSystemAlarm, notification.value});
        }
        // Only the latest lines can stay: a large batch holds no more than twice as many.
        if (alarmLines.size() >= 2 * kMaxLines)
          alarmLines.erase(alarmLines.begin(), alarmLines.end() - kMaxLines);
        break;
      }
      case notify::NotificationKind::kSleepKey:
        AddEventLines(std::exchange(alarmLines, {}));
        OnSleepKey(notification.stamp);
        if (notification.merged != 0) {
          AddEventLines(
              {{notification.lastStamp, MergedText(notification), EventKind::kSleepKey}});
        }
        break;
      case notify::NotificationKind::kBatteryAlarm:
        break;  // the "Battery" page's
    }
  }
  // Last, where the log's limit leaves it; the journal has no kind for it.
  if (batch.dropped != 0) {
    alarmLines.push_back(
        {clock_.Now(),
         QStringLiteral("%1 earlier notifications dropped in a storm").arg(batch.dropped),
         std::nullopt});
  }
  AddEventLines(std::move(alarmLines));
}

void CDialogConfigTab8::OnSleepKey(const LocalTime& stamp) {
  AddEventLines({{stamp, QStringLiteral("Sleep Key"), EventKind::kSleepKey}});
  if (power_.Suspend()) {
    AddEventLines({{clock_.Now(), QStringLiteral("The system is suspended."),
                    EventKind::kSuspended}});
  } else {
    const QString failed = QStringLiteral("Suspend Failed!!!");
    // Before the box, which stays until someone closes it.
    journal_.Record({EventKind::kSuspendFailed, failed.toStdString()});
    messageBoxes_.Show(this, failed);
  }
}

void CDialogConfigTab8::AddEventLines(std::vector<EventLine> lines) {
  if (lines.empty()) return;
  // Of a burst, only the latest lines can stay; the others would go as soon as they came.
  if (lines.size() > kMaxLines) lines.erase(lines.begin(), lines.end() - kMaxLines);
  QListWidget& list = Controls()[kEventLog];
  const int excess = list.count() + static_cast<int>(lines.size()) - kMaxLines;
  if (excess > 0) list.model()->removeRows(0, excess);
  QStringList texts;
  for (const EventLine& line : lines) {
    texts << Stamped(line.stamp, line.text);
    if (line.kind) journal_.Record({*line.kind, texts.back().toStdString(), line.value});
  }
  list.addItems(texts);
  // The caret goes to the last line, which scrolls it into view; nothing gets selected.
  list.setCurrentRow(list.count() - 1, QItemSelectionModel::NoUpdate);
  list.scrollToBottom();
}

}  // namespace kmr4150
