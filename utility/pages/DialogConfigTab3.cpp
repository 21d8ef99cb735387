#include "DialogConfigTab3.h"

#include <QComboBox>
#include <cstdint>
#include <optional>

#include "../ChoiceList.h"
#include "../FieldTexts.h"
#include "../resources/ConfigTab3Template.h"
#include "CallGroup.h"
#include "DeviceResult.h"
#include "KMR4150.h"
#include "Readings.h"

namespace kmr4150 {

using namespace config_tab3;

namespace {

// ---- The texts of what is read; the lists come from the settings catalogue ----

// The read-back of the times is worded apart from the lists ("20 sec", "1 Min").
QStringList PowerOffTimeTexts() {
  // The position is the device's code, so 0 reads "20 sec" and 5 reads "1 Hour". Entries may be
  // reworded but not moved.
  return {QStringLiteral("20 sec"),  QStringLiteral("1 Min"),   QStringLiteral("5 Mins"),
          QStringLiteral("10 Mins"), QStringLiteral("30 Mins"), QStringLiteral("1 Hour"),
          QStringLiteral("6 Hours"), QStringLiteral("18 Hours")};
}

// Codes mean other times here than in PowerOffTimeTexts: 5 is "15 Mins" here and "1 Hour" there,
// so the two tables cannot stand in for each other.
QStringList PowerOnTimeTexts() {
  return {QStringLiteral("10 sec"),  QStringLiteral("30 sec"),  QStringLiteral("1 Min"),
          QStringLiteral("5 Mins"),  QStringLiteral("10 Mins"), QStringLiteral("15 Mins"),
          QStringLiteral("30 Mins"), QStringLiteral("1 Hour")};
}

// ---- End of the texts ----

}  // namespace

// Both the clock and the BoardWrites are kept as references and must outlive the page. The steps
// reach the page through this and so may run only after construction.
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

// Fills the lists, then connects the buttons, so a handler finds its selections in place.
// kConfigTab3Lists also serves Selection, which keeps the items and the codes sent in agreement.
void CDialogConfigTab3::OnControlsBuilt() {
  FillChoiceLists(Controls(), kConfigTab3Lists);

  OnClicked(kSetVoltageLevel, &CDialogConfigTab3::OnSetStartupShutdown);
  OnClicked(kGetPowerType, &CDialogConfigTab3::OnGetPowerType);
  OnClicked(kSetDelayTime, &CDialogConfigTab3::OnSetDelayTime);
  OnClicked(kSetAlarm, &CDialogConfigTab3::OnSetRTCControl);
  OnClicked(kSetAlarmTimer, &CDialogConfigTab3::OnSetAlarmTimer);
}

std::int32_t CDialogConfigTab3::Selection(ComboId combo) const {
  return SelectedCode(Controls(), kConfigTab3Lists, combo);
}

// The field uses the list's own items, so what is read back is worded like what was chosen.
void CDialogConfigTab3::ReadStartupShutdownOption() {
  const auto codes = settings::ReadCodes(settings::kLowVoltageProtection);
  Controls().SetText(kVoltageLevelStatus,
                     codes ? CodeText(ChoiceItems(settings::kLowVoltageProtection), (*codes)[0])
                           : kFailedReadText);
}

void CDialogConfigTab3::ReadPowerType() {
  std::int32_t type = 0;
  Controls().SetText(kPowerTypeStatus,
                     settings::Succeeded(GetPowerType(&type))
                         ? FieldText(settings::StateText(settings::kPowerTypes, type))
                         : kFailedReadText);
}

void CDialogConfigTab3::ReadDelayTimeOption() {
  // In the setter's order: off time, delay off, on time, delay on.
  const auto codes = settings::ReadCodes(settings::kPowerOffTime);
  // The fields are written in another order than the codes arrive: the times are at 0 and 2, their
  // switches at 1 and 3. Swapping an index would show a time's code as a switch state.
  Controls().SetText(kPowerOffTimeStatus,
                     codes ? CodeText(PowerOffTimeTexts(), (*codes)[0]) : kFailedReadText);
  Controls().SetText(kPowerOnTimeStatus,
                     codes ? CodeText(PowerOnTimeTexts(), (*codes)[2]) : kFailedReadText);
  Controls().SetText(kDelayOffStatus, codes ? DisableEnableText((*codes)[1]) : kFailedReadText);
  Controls().SetText(kDelayOnStatus, codes ? DisableEnableText((*codes)[3]) : kFailedReadText);
}

// Plain decimal without padding, so 7 hours and 5 minutes show as "7" and "5". One result feeds
// all three fields, and a failure marks them all.
void CDialogConfigTab3::ReadAlarmTimer() {
  const auto codes = settings::ReadCodes(settings::kAlarmHour);
  // Shown as the device reports them, in range or not.
  Controls().SetText(kAlarmHourStatus, codes ? QString::number((*codes)[0]) : kFailedReadText);
  Controls().SetText(kAlarmMinuteStatus, codes ? QString::number((*codes)[1]) : kFailedReadText);
  Controls().SetText(kAlarmSecondStatus, codes ? QString::number((*codes)[2]) : kFailedReadText);
}

void CDialogConfigTab3::ReadRTCStatus() {
  const auto codes = settings::ReadCodes(settings::kRtcAlarm);
  Controls().SetText(kAlarmStatus, codes ? DisableEnableText((*codes)[0]) : kFailedReadText);
}

void CDialogConfigTab3::OnSetStartupShutdown() {
  ReportCommand(
      boardWrites_.WriteCodes(settings::kLowVoltageProtection, {Selection(kVoltageLevelChoice)}),
      QStringLiteral("Set Startup Shutdown Option Success."),
      QStringLiteral("Set Startup Shutdown Option Failed!!!"),
      [this] { ReadStartupShutdownOption(); });
}

// Reads only, so no result message follows; a failure is visible in the field alone.
void CDialogConfigTab3::OnGetPowerType() { ReadPowerType(); }

// Times and switches form one group, so all four selections are sent even when one changed. The
// order is the one ReadDelayTimeOption indexes: off time, delay off, on time, delay on.
void CDialogConfigTab3::OnSetDelayTime() {
  ReportCommand(boardWrites_.WriteCodes(settings::kPowerOffTime,
                                        {Selection(kPowerOffTimeChoice), Selection(kDelayOffChoice),
                                         Selection(kPowerOnTimeChoice), Selection(kDelayOnChoice)}),
                QStringLiteral("Set Delay Time Option Success."),
                QStringLiteral("Set Delay Time Option Failed!!!"),
                [this] { ReadDelayTimeOption(); });
}

// Switches the alarm on or off without sending the time lists; the wake-up time has its own
// command.
void CDialogConfigTab3::OnSetRTCControl() {
  ReportCommand(boardWrites_.WriteCodes(settings::kRtcAlarm, {Selection(kAlarmChoice)}),
                QStringLiteral("Set RTC Control Success."),
                QStringLiteral("Set RTC Control Failed!!!"), [this] { ReadRTCStatus(); });
}

void CDialogConfigTab3::OnSetAlarmTimer() {
  // The device's clock first, so the wake-up time counts from the computer's time of day; a
  // write the lock kept back counts as a failed clock setting.
  std::optional<settings::CallOutcome> outcome;
  // outcome is captured by reference and tested right after Run, so the work has to finish inside
  // Run. If the lambda is not run, outcome stays empty, which is how a withheld write is
  // recognised.
  boardWrites_.Run([&] {
    // The clock is passed as a function and not as a ready value, so the time is taken within the
    // run and a wait before it does not make the time stale.
    outcome = settings::WriteAlarmTime(
        [this] {
          const LocalTime now = clock_.Now();
          return settings::TimeOfDay{now.hour, now.minute, now.second};
        },
        Selection(kAlarmHourChoice), Selection(kAlarmMinuteChoice), Selection(kAlarmSecondChoice));
  });
  // The empty case must be tested first, because outcome is dereferenced in the second half and
  // again below.
  if (!outcome || settings::ClockSetFailed(*outcome)) {
    // A clock failure gets its own message and ends the command here, so the alarm fields are not
    // read again.
    emit ResultText(QStringLiteral("Set RTC Timer Failed!!!"));
    return;
  }
  // The clock was set by now, so a failure reported from here on concerns the alarm time itself.
  ReportCommand(outcome->Succeeded(), QStringLiteral("Set Alarm Timer Success."),
                QStringLiteral("Set Alarm Timer Failed!!!"), [this] { ReadAlarmTimer(); });
}

}  // namespace kmr4150
