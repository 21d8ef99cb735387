#include "DialogConfigTab8.h"

#include <QListWidget>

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

// The alarm bits in the order they are logged.
constexpr struct {
  std::int32_t bit;
  const char* text;
} kAlarmBits[] = {
    {1, "Over voltage"},
    {2, "Lower voltage"},
    {4, "Over temperature"},
    {8, "Lower temperature"},
};

}  // namespace

CDialogConfigTab8::CDialogConfigTab8(QWidget& parent, const Platform& platform)
    : ConfigPage(kConfigTab8Template, parent),
      power_(platform.power),
      messageBoxes_(platform.messageBoxes),
      clock_(platform.clock),
      notifications_(EventRelay(), platform.clock,
                     [this](const notify::Notification& n) { OnNotification(n); }) {}

CDialogConfigTab8::~CDialogConfigTab8() {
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

void CDialogConfigTab8::OnNotification(const notify::Notification& notification) {
  switch (notification.kind) {
    case notify::NotificationKind::kSystemAlarm:
      OnSystemAlarm(notification.value, notification.stamp);
      break;
    case notify::NotificationKind::kSleepKey:
      OnSleepKey(notification.stamp);
      break;
    case notify::NotificationKind::kBatteryAlarm:
      break;  // the "Battery" page's
  }
}

void CDialogConfigTab8::OnSystemAlarm(std::int32_t flags, const notify::LocalTimeStamp& stamp) {
  for (const auto& alarm : kAlarmBits) {
    if ((flags & alarm.bit) != 0) AddEventLine(stamp, QString::fromUtf8(alarm.text));
  }
}

void CDialogConfigTab8::OnSleepKey(const notify::LocalTimeStamp& stamp) {
  AddEventLine(stamp, QStringLiteral("Sleep Key"));
  if (power_.Suspend()) {
    AddEventLine(ToLocalTimeStamp(clock_.Now()), QStringLiteral("The system is suspended."));
  } else {
    messageBoxes_.Show(this, QStringLiteral("Suspend Failed!!!"));
  }
}

void CDialogConfigTab8::AddEventLine(const notify::LocalTimeStamp& stamp, const QString& text) {
  QListWidget& list = Controls()[kEventLog];
  while (list.count() >= kMaxLines) delete list.takeItem(0);
  list.addItem(QString::asprintf("%d/%d/%d %d:%d:%d ", stamp.year, stamp.month, stamp.day,
                                 stamp.hour, stamp.minute, stamp.second) +
               text);
  // The caret goes to the new line, which scrolls it into view; nothing gets selected.
  list.setCurrentRow(list.count() - 1, QItemSelectionModel::NoUpdate);
  list.scrollToBottom();
}

}  // namespace kmr4150
