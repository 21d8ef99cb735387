#include "DialogConfigTab1.h"

#include <QComboBox>
#include <QPushButton>

#include "../BiosVersion.h"
#include "../ChoiceList.h"
#include "../FieldTexts.h"
#include "../QueryRows.h"
#include "../resources/ConfigTab1Template.h"
#include "CallGroup.h"
#include "DeviceResult.h"
#include "KMR4150.h"
#include "Readings.h"

namespace kmr4150 {

using namespace config_tab1;

std::span<const CDialogConfigTab1::Row> CDialogConfigTab1::Rows() {
  using Page = CDialogConfigTab1;
  static const Row rows[] = {
      {"ReadMCUVersion", &Page::ReadMCUVersion},
      {"ReadHWVersion", &Page::ReadHWVersion},
      {"ReadIgnition", &Page::ReadIgnition},
      {"ReadSupplyVoltage", &Page::ReadSupplyVoltage},
      {"ReadInputFrequency", &Page::ReadInputFrequency},
      {"ReadWWANStatus", &Page::ReadWWANStatus},
      {"ReadWiFiStatus", &Page::ReadWiFiStatus},
      {"ReadBTStatus", &Page::ReadBTStatus},
      {"ReadGPSStatus", &Page::ReadGPSStatus},
      {"ReadWatchdogConfig", &Page::ReadWatchdogConfig},
  };
  return rows;
}

StagedReadPlan CDialogConfigTab1::Plan(CDialogConfigTab1& page) {
  StagedReadPlan plan{
      .steps = {}, .stepIntervalMs = 100, .firstLiveIntervalMs = 100, .liveQuery = [self = &page] {
        self->OnLiveRefresh();
      }};
  for (const Row& row : Rows()) plan.steps.push_back([self = &page, &row] { (self->*row.read)(); });
  return plan;
}

CDialogConfigTab1::CDialogConfigTab1(QWidget& parent, const Platform& platform)
    : StagedReadPage(kConfigTab1Template, parent, platform.timers, Plan(*this)),
      boardWrites_(platform.boardWrites) {}

void CDialogConfigTab1::Query(std::string_view name) { (this->*QueryRow(Rows(), name).read)(); }

void CDialogConfigTab1::OnControlsBuilt() {
  FillChoiceLists(Controls(), kConfigTab1Lists);

  OnClicked(kSetWwan, &CDialogConfigTab1::OnSetWWAN);
  OnClicked(kSetWifi, &CDialogConfigTab1::OnSetWiFi);
  OnClicked(kSetBt, &CDialogConfigTab1::OnSetBT);
  OnClicked(kSetGps, &CDialogConfigTab1::OnSetGPS);
  OnClicked(kSetWatchdog, &CDialogConfigTab1::OnSetWDT);
  OnClicked(kSetWatchdogTimeout, &CDialogConfigTab1::OnSetWDTTimeout);
  OnClicked(kUpdate, &CDialogConfigTab1::OnUpdateSystemInfo);
}

void CDialogConfigTab1::OnInitDialog() { ReadBIOSVersion(); }

std::int32_t CDialogConfigTab1::Selection(ComboId combo) const {
  return SelectedCode(Controls(), kConfigTab1Lists, combo);
}

void CDialogConfigTab1::ReadBIOSVersion() {
  Controls().SetText(kBiosVersion, ReadBiosVersion().value_or(QStringLiteral("unknown")));
}

void CDialogConfigTab1::ReadMCUVersion() {
  std::int32_t version = 0;
  Controls().SetText(kMcuVersion, settings::Succeeded(GetMCUVersion(&version))
                                      ? FieldText(settings::McuVersionText(version))
                                      : kFailedReadText);
}

void CDialogConfigTab1::ReadHWVersion() {
  std::int32_t revision = 0;
  Controls().SetText(kHwVersion, settings::Succeeded(GetHWVersion(&revision))
                                     ? FieldText(settings::HardwareRevisionText(revision))
                                     : kFailedReadText);
}

void CDialogConfigTab1::ReadIgnition() {
  std::int32_t ignition = 0;
  Controls().SetText(kIgnition,
                     settings::Succeeded(GetIgnitionStatus(&ignition))
                         ? FieldText(settings::StateText(settings::kIgnitionStates, ignition))
                         : kFailedReadText);
}

void CDialogConfigTab1::ReadSupplyVoltage() {
  std::int32_t millivolts = 0;
  Controls().SetText(kSupplyVoltage, settings::Succeeded(GetSupplyVoltage(&millivolts))
                                         ? FieldText(settings::VoltsText(millivolts))
                                         : kFailedReadText);
}

void CDialogConfigTab1::ReadInputFrequency() {
  std::int32_t hertz = 0;
  Controls().SetText(kInputFrequency, settings::Succeeded(GetInputFrequency(&hertz))
                                          ? FieldText(settings::HertzText(hertz))
                                          : FieldText(settings::kFailedFrequencyText));
}

void CDialogConfigTab1::ReadWWANStatus() {
  const auto codes = settings::ReadCodes(settings::kWwan1);  // WWAN1, its wake-up, WWAN2
  Controls().SetText(kWwan1Status, codes ? DisableEnableText((*codes)[0]) : kFailedReadText);
  Controls().SetText(kWwan1WakeupStatus, codes ? DisableEnableText((*codes)[1]) : kFailedReadText);
  Controls().SetText(kWwan2Status, codes ? DisableEnableText((*codes)[2]) : kFailedReadText);
}

void CDialogConfigTab1::ReadWiFiStatus() {
  const auto codes = settings::ReadCodes(settings::kWifi1);
  Controls().SetText(kWifi1Status, codes ? DisableEnableText((*codes)[0]) : kFailedReadText);
  Controls().SetText(kWifi2Status, codes ? DisableEnableText((*codes)[1]) : kFailedReadText);
}

void CDialogConfigTab1::ReadBTStatus() {
  const auto codes = settings::ReadCodes(settings::kBt1);
  Controls().SetText(kBt1Status, codes ? DisableEnableText((*codes)[0]) : kFailedReadText);
  Controls().SetText(kBt2Status, codes ? DisableEnableText((*codes)[1]) : kFailedReadText);
}

void CDialogConfigTab1::ReadGPSStatus() {
  const auto codes = settings::ReadCodes(settings::kGps);
  Controls().SetText(kGpsStatus, codes ? DisableEnableText((*codes)[0]) : kFailedReadText);
}

void CDialogConfigTab1::ReadWatchdogConfig() {
  std::int32_t enabled = 0;
  std::int32_t timeoutSeconds = 0;
  const bool ok = settings::ReadWatchdogConfig(enabled, timeoutSeconds).Succeeded();
  Controls().SetText(kWatchdogStatus, ok ? DisableEnableText(enabled) : kFailedReadText);
  Controls().SetText(kWatchdogTimeout,
                     ok ? FieldText(settings::SecondsText(timeoutSeconds)) : kFailedReadText);
}

void CDialogConfigTab1::OnLiveRefresh() {
  if (liveTickCounter_ % 2 == 0) {
    ReadSupplyVoltage();
  } else {
    ReadInputFrequency();
  }
  ++liveTickCounter_;
}

void CDialogConfigTab1::OnSetWWAN() {
  ReportCommand(boardWrites_.WriteCodes(settings::kWwan1,
                                        {Selection(kWwan1Choice), Selection(kWwan1WakeupChoice),
                                         Selection(kWwan2Choice)}),
                QStringLiteral("Set WWAN Control success."),
                QStringLiteral("Set WWAN Control failed!!!"), [this] { ReadWWANStatus(); });
}

void CDialogConfigTab1::OnSetWiFi() {
  ReportCommand(
      boardWrites_.WriteCodes(settings::kWifi1, {Selection(kWifi1Choice), Selection(kWifi2Choice)}),
      QStringLiteral("Set WiFi Control success."), QStringLiteral("Set WiFi Control failed!!!"),
      [this] { ReadWiFiStatus(); });
}

void CDialogConfigTab1::OnSetBT() {
  ReportCommand(
      boardWrites_.WriteCodes(settings::kBt1, {Selection(kBt1Choice), Selection(kBt2Choice)}),
      QStringLiteral("Set BT Control success."), QStringLiteral("Set BT Control failed!!!"),
      [this] { ReadBTStatus(); });
}

void CDialogConfigTab1::OnSetGPS() {
  ReportCommand(boardWrites_.WriteCodes(settings::kGps, {Selection(kGpsChoice)}),
                QStringLiteral("Set GPS Control success."),
                QStringLiteral("Set GPS Control failed!!!"), [this] { ReadGPSStatus(); });
}

void CDialogConfigTab1::OnSetWDT() {
  ReportCommand(boardWrites_.WriteCodes(settings::kWatchdog, {Selection(kWatchdogChoice)}),
                QStringLiteral("Set Watchdog Control success."),
                QStringLiteral("Set Watchdog Control failed!!!"), [this] { ReadWatchdogConfig(); });
}

void CDialogConfigTab1::OnSetWDTTimeout() {
  ReportCommand(boardWrites_.WriteCodes(settings::kWatchdogTimeout, {Selection(kTimeoutChoice)}),
                QStringLiteral("Set Watchdog Timer success."),
                QStringLiteral("Set Watchdog Timer failed!!!"), [this] { ReadWatchdogConfig(); });
}

void CDialogConfigTab1::OnUpdateSystemInfo() {
  for (const FieldId id : {kMcuVersion, kHwVersion, kIgnition, kSupplyVoltage, kInputFrequency}) {
    Controls().SetText(id, QString());
  }
  repaint();  // the emptied fields show before the device is asked
  ReadMCUVersion();
  ReadHWVersion();
  ReadIgnition();
  ReadSupplyVoltage();
  ReadInputFrequency();
}

}  // namespace kmr4150
