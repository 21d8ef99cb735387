#include "DialogConfigTab6.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <atomic>

#include "../AlarmRed.h"
#include "../FieldTexts.h"
#include "../resources/ConfigTab6Template.h"
#include "DeviceResult.h"
#include "KMR4150.h"
#include "Readings.h"

namespace kmr4150 {
namespace {

using namespace config_tab6;

// Set on the device library's thread the moment an alarm arrives, so that no status query
// overwrites the alarm while its display is still on the way to the user-interface thread.
std::atomic<std::int32_t> batteryAlarmFlag{0};

// Never destroyed: the device library may call back until the process ends.
notify::NotificationRelay& BatteryRelay() {
  static auto& relay = *new notify::NotificationRelay();
  return relay;
}

// Code 3 is 1 and 2 together. Any other code is shown by its number, so 7 gives "Battery alarm 7".
QString AlarmText(std::int32_t code) {
  switch (code) {
    case 1:
      return QStringLiteral("Low battery");
    case 2:
      return QStringLiteral("Over Temperature");
    case 3:
      return QStringLiteral("Low battery & Over Temperature");
    default:
      return QStringLiteral("Battery alarm %1").arg(code);
  }
}

}  // namespace

CDialogConfigTab6::CDialogConfigTab6(QWidget& parent, const Platform& platform)
    : StagedReadPage(kConfigTab6Template, parent, platform.timers,
                     {.steps = {[this] { ReadBatteryStatus(); }, [this] { ReadBatteryVoltage(); },
                                [this] { ReadBatteryTemperature(); }},
                      .stepIntervalMs = 100,
                      .firstLiveIntervalMs = 500,
                      .liveQuery = [this] { OnLiveRefresh(); }}),
      journal_(platform.journal),
      notifications_(
          BatteryRelay(), platform.clock, platform.timers,
          [this](const notify::PendingNotifications& alarms) {
            // The journal has each alarm; the latest is the one to show, and under a
            // storm it may have been merged into an earlier one.
            for (const notify::Notification& alarm : alarms.notifications) {
              journal_.Record({EventKind::kBatteryAlarm,
                               AlarmText(alarm.value & 0xFF).toStdString(), alarm.value});
            }
            OnBatteryAlarm(std::ranges::max_element(alarms.notifications, {},
                                                    &notify::Notification::lastSequence)
                               ->value);
          }) {}

void CDialogConfigTab6::OnControlsBuilt() {
  KeepAlarmRed(Controls()[kAlarmText]);

  OnClicked(kUpdate, &CDialogConfigTab6::OnUpdate);
  OnClicked(kClear, &CDialogConfigTab6::OnClear);
}

void CDialogConfigTab6::OnCloseDialog() {
  // The reverse order of OnInitDialog: the source of the alarms is withdrawn before their
  // receiver.
  RegisterBatteryCallBackFunction(nullptr);
  notifications_.Detach();
}

void CDialogConfigTab6::OnInitDialog() {
  // Only a starting text; OnBatteryAlarm sets the real one before it shows the field.
  Controls().SetText(kAlarmText, QStringLiteral("Low battery"));
  Controls()[kAlarmText].hide();
  Controls()[kClear].hide();
  notifications_.Attach();
  // After Attach, so that the receiver is in place before the first callback can post.
  RegisterBatteryCallBackFunction(BatteryCallBack);
}

std::int32_t CDialogConfigTab6::BatteryAlarmFlag() { return batteryAlarmFlag.load(); }

void CDialogConfigTab6::BatteryCallBack(std::int32_t code) {
  batteryAlarmFlag.store(1);
  BatteryRelay().Post(notify::NotificationKind::kBatteryAlarm, code);
}

void CDialogConfigTab6::ReadBatteryStatus() {
  if (batteryAlarmFlag.load() != 0) return;
  std::int32_t status = 0;
  Controls().SetText(kBatteryStatus,
                     settings::Succeeded(GetBackupBatteryStatus(&status))
                         ? FieldText(settings::StateText(settings::kChargeStates, status))
                         : kFailedReadText);
}

void CDialogConfigTab6::ReadBatteryVoltage() {
  std::int32_t millivolts = 0;
  Controls().SetText(kBatteryVoltage, settings::Succeeded(GetBackupBatteryVoltage(&millivolts))
                                          ? FieldText(settings::VoltsText(millivolts))
                                          : kFailedReadText);
}

void CDialogConfigTab6::ReadBatteryTemperature() {
  std::int32_t celsius = 0;
  Controls().SetText(kBatteryTemperature, settings::Succeeded(GetBackupBatteryTemperature(&celsius))
                                              ? FieldText(settings::CelsiusText(celsius))
                                              : kFailedReadText);
}

void CDialogConfigTab6::OnLiveRefresh() {
  // Ticks 0, 1 and 2 read status, voltage and temperature and tick 3 starts over, so a value is
  // renewed every third tick.
  switch (liveTickCounter_ % 3) {
    case 0:
      ReadBatteryStatus();
      break;
    case 1:
      ReadBatteryVoltage();
      break;
    default:
      ReadBatteryTemperature();
      break;
  }
  // Counts even when the status read was skipped for an alarm, so the other two values keep their
  // turns.
  ++liveTickCounter_;
}

void CDialogConfigTab6::OnUpdate() {
  ReadBatteryStatus();
  ReadBatteryVoltage();
  ReadBatteryTemperature();
}

void CDialogConfigTab6::OnClear() {
  // Must come before the status read below, which returns at once while the flag is up.
  batteryAlarmFlag.store(0);
  Controls()[kAlarmText].hide();
  Controls()[kBatteryStatus].show();
  Controls()[kClear].hide();
  ReadBatteryStatus();
}

void CDialogConfigTab6::OnBatteryAlarm(std::int32_t code) {
  // Again here: a "Clear" between the callback and this display must not leave the alarm
  // shown with the flag down.
  batteryAlarmFlag.store(1);
  Controls().SetText(kAlarmText, AlarmText(code & 0xFF));
  Controls()[kAlarmText].show();
  Controls()[kBatteryStatus].hide();
  Controls()[kClear].show();
}

}  // namespace kmr4150
