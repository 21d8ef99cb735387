#pragma once

#include <cstdint>

#include "../ChoiceList.h"
#include "../StagedReadPage.h"
#include "../platform/Platform.h"
#include "../resources/ConfigTab3Template.h"
#include "Catalogue.h"

namespace kmr4150 {

// The page's lists, in the order it fills them.
inline constexpr ChoiceListSource kConfigTab3Lists[] = {
    {config_tab3::kDelayOffChoice, &settings::kDelayOff},
    {config_tab3::kPowerOffTimeChoice, &settings::kPowerOffTime},
    {config_tab3::kDelayOnChoice, &settings::kDelayOn},
    {config_tab3::kPowerOnTimeChoice, &settings::kPowerOnTime},
    {config_tab3::kVoltageLevelChoice, &settings::kLowVoltageProtection},
    {config_tab3::kAlarmHourChoice, &settings::kAlarmHour},
    {config_tab3::kAlarmMinuteChoice, &settings::kAlarmMinute},
    {config_tab3::kAlarmSecondChoice, &settings::kAlarmSecond},
    {config_tab3::kAlarmChoice, &settings::kRtcAlarm}};

// "Config 3": the low-battery voltage protection, the power input type, the delay times and
// the real-time-clock wake-up alarm. Read in five staged steps, 50 ms apart, the first time
// the page is shown; after that a field is read again only by its group's command. Setting
// the wake-up time first sets the device's clock to the computer's local time of day.
class CDialogConfigTab3 final : public StagedReadPage {
  Q_OBJECT

 public:
  CDialogConfigTab3(QWidget& parent, const Platform& platform);

  void ReadStartupShutdownOption();
  void ReadPowerType();
  void ReadDelayTimeOption();
  void ReadAlarmTimer();
  void ReadRTCStatus();

 protected:
  void OnControlsBuilt() override;

 private:
  void OnSetStartupShutdown();
  void OnGetPowerType();
  void OnSetDelayTime();
  void OnSetRTCControl();
  void OnSetAlarmTimer();

  // What a command sends for a list's selection.
  std::int32_t Selection(ComboId combo) const;

  const LocalClock& clock_;
  const BoardWrites& boardWrites_;
};

}  // namespace kmr4150
