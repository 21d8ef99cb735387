#pragma once

#include "../StagedReadPage.h"
#include "../platform/Platform.h"

namespace kmr4150 {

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

  int Selection(ComboId combo) const;

  const LocalClock& clock_;
};

}  // namespace kmr4150
