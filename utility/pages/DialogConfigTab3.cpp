#include "DialogConfigTab3.h"

#include <QComboBox>
#include <cstdint>

#include "../ChoiceList.h"
#include "../FieldTexts.h"
#include "../resources/ConfigTab3Template.h"
#include "KMR4150.h"
#include "Readings.h"

namespace kmr4150 {

using namespace config_tab3;

namespace {

// ---- The texts of what is read; the lists come from the settings catalogue ----

// The read-back of the times is worded apart from the lists ("20 sec", "1 Min").
QStringList PowerOffTimeTexts() {
  return {QStringLiteral("20 sec"),  QStringLiteral("1 Min"),   QStringLiteral("5 Mins"),
          QStringLiteral("10 Mins"), QStringLiteral("30 Mins"), QStringLiteral("1 Hour"),
          QStringLiteral("6 Hours"), QStringLiteral("18 Hours")};
}

QStringList PowerOnTimeTexts() {
  return {QStringLiteral("10 sec"),  QStringLiteral("30 sec"),  QStringLiteral("1 Min"),
          QStringLiteral("5 Mins"),  QStringLiteral("10 Mins"), QStringLiteral("15 Mins"),
          QStringLiteral("30 Mins"), QStringLiteral("1 Hour")};
}

// ---- End of the texts ----

}  // namespace

CDialogConfigTab3::CDialogConfigTab3(QWidget& parent, const Platform& platform)
    : StagedReadPage(kConfigTab3Template, parent, platform.timers,
                     {.steps = {[this] { ReadStartupShutdownOption(); },
                                [this] { ReadPowerType(); }, [this] { ReadDelayTimeOption(); },
                                [this] { ReadAlarmTimer(); }, [this] { ReadRTCStatus(); }},
                      .stepIntervalMs = 50,
                      .firstLiveIntervalMs = std::nullopt,  // no live refresh
                      .liveQuery = nullptr}),
      clock_(platform.clock),
      boardWrites_(platform.boardWrites) {}

void CDialogConfigTab3::OnControlsBuilt() {
  FillChoiceLists(Controls(), kConfigTab3Lists);

  OnClicked(kSetVoltageLevel, &CDialogConfigTab3::OnSetStartupShutdown);
  OnClicked(kGetPowerType, &CDialogConfigTab3::OnGetPowerType);
  OnClicked(kSetDelayTime, &CDialogConfigTab3::OnSetDelayTime);
  OnClicked(kSetAlarm, &CDialogConfigTab3::OnSetRTCControl);
  OnClicked(kSetAlarmTimer, &CDialogConfigTab3::OnSetAlarmTimer);
}

std::int32_t CDialogConfigTab3::Selection(ComboId combo) const {
  return SelectedCode(Controls()[combo], SettingOf(kConfigTab3Lists, combo));
}

void CDialogConfigTab3::ReadStartupShutdownOption() {
  std::int32_t level = 0;
  Controls().SetText(kVoltageLevelStatus,
                     GetStartupShutdownOption(&level) == 1
                         ? CodeText(ChoiceItems(settings::kLowVoltageProtection), level)
                         : kFailedReadText);
}

void CDialogConfigTab3::ReadPowerType() {
  std::int32_t type = 0;
  Controls().SetText(kPowerTypeStatus, GetPowerType(&type) == 1 ? FieldText(settings::StateText(
                                                                      settings::kPowerTypes, type))
                                                                : kFailedReadText);
}

void CDialogConfigTab3::ReadDelayTimeOption() {
  std::int32_t powerOffTime = 0;
  std::int32_t powerOnTime = 0;
  std::int32_t delayOff = 0;
  std::int32_t delayOn = 0;
  // The getter gives both times first; the setter interleaves them with the states.
  const bool read = GetDelayTimeOption(&powerOffTime, &powerOnTime, &delayOff, &delayOn) == 1;
  Controls().SetText(kPowerOffTimeStatus,
                     read ? CodeText(PowerOffTimeTexts(), powerOffTime) : kFailedReadText);
  Controls().SetText(kPowerOnTimeStatus,
                     read ? CodeText(PowerOnTimeTexts(), powerOnTime) : kFailedReadText);
  Controls().SetText(kDelayOffStatus, read ? DisableEnableText(delayOff) : kFailedReadText);
  Controls().SetText(kDelayOnStatus, read ? DisableEnableText(delayOn) : kFailedReadText);
}

void CDialogConfigTab3::ReadAlarmTimer() {
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  const bool read = GetAlarmTimer(&hour, &minute, &second) == 1;
  // Shown as the device reports them, in range or not.
  Controls().SetText(kAlarmHourStatus, read ? QString::number(hour) : kFailedReadText);
  Controls().SetText(kAlarmMinuteStatus, read ? QString::number(minute) : kFailedReadText);
  Controls().SetText(kAlarmSecondStatus, read ? QString::number(second) : kFailedReadText);
}

void CDialogConfigTab3::ReadRTCStatus() {
  std::int32_t enabled = 0;
  Controls().SetText(kAlarmStatus,
                     GetRTCStatus(&enabled) == 1 ? DisableEnableText(enabled) : kFailedReadText);
}

void CDialogConfigTab3::OnSetStartupShutdown() {
  ReportCommand(boardWrites_.Succeeded([this] {
    return SetStartupShutdownOption(Selection(kVoltageLevelChoice)) == 1;
  }),
                QStringLiteral("Set Startup Shutdown Option Success."),
                QStringLiteral("Set Startup Shutdown Option Failed!!!"),
                [this] { ReadStartupShutdownOption(); });
}

void CDialogConfigTab3::OnGetPowerType() { ReadPowerType(); }

void CDialogConfigTab3::OnSetDelayTime() {
  const std::int32_t powerOffTime = Selection(kPowerOffTimeChoice);
  const std::int32_t delayOff = Selection(kDelayOffChoice);
  const std::int32_t powerOnTime = Selection(kPowerOnTimeChoice);
  const std::int32_t delayOn = Selection(kDelayOnChoice);
  ReportCommand(boardWrites_.Succeeded([&] {
    return SetDelayTimeOption(powerOffTime, delayOff, powerOnTime, delayOn) == 1;
  }),
                QStringLiteral("Set Delay Time Option Success."),
                QStringLiteral("Set Delay Time Option Failed!!!"),
                [this] { ReadDelayTimeOption(); });
}

void CDialogConfigTab3::OnSetRTCControl() {
  ReportCommand(
      boardWrites_.Succeeded([this] { return SetRTCControl(Selection(kAlarmChoice)) == 1; }),
      QStringLiteral("Set RTC Control Success."), QStringLiteral("Set RTC Control Failed!!!"),
      [this] { ReadRTCStatus(); });
}

void CDialogConfigTab3::OnSetAlarmTimer() {
  bool clockSet = false;
  const bool alarmSet = boardWrites_.Succeeded([&] {
    // The device's clock first, so the wake-up time counts from the computer's time of day.
    const LocalTime now = clock_.Now();
    clockSet = SetRTCTimer(now.hour, now.minute, now.second) == 1;
    return clockSet && SetAlarmTimer(Selection(kAlarmHourChoice), Selection(kAlarmMinuteChoice),
                                     Selection(kAlarmSecondChoice)) == 1;
  });
  if (!clockSet) {
    emit ResultText(QStringLiteral("Set RTC Timer Failed!!!"));
    return;
  }
  ReportCommand(alarmSet, QStringLiteral("Set Alarm Timer Success."),
                QStringLiteral("Set Alarm Timer Failed!!!"), [this] { ReadAlarmTimer(); });
}

}  // namespace kmr4150
