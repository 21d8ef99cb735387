#pragma once

#include <cstdint>

#include "../NotificationReceiver.h"
#include "../StagedReadPage.h"
#include "../platform/Platform.h"

namespace kmr4150 {

// "Battery": the backup battery's charge status, voltage and temperature, read in three
// staged steps and then kept live while visible. A battery alarm from the device replaces
// the status with its red alarm text until "Clear".
class CDialogConfigTab6 final : public StagedReadPage {
  Q_OBJECT

 public:
  CDialogConfigTab6(QWidget& parent, const Platform& platform);

  void OnInitDialog() override;
  // Withdraws the battery callback and stops receiving its alarms.
  void OnCloseDialog() override;

  // Live-refresh ticks that found the page visible, over the whole program run.
  static std::uint32_t LiveTickCounter() { return liveTickCounter_; }
  // 1 while a battery alarm is shown, else 0; program-wide.
  static std::int32_t BatteryAlarmFlag();

  // The device library's battery alarm notification, on the library's thread: raises the
  // alarm flag at once and hands the display on to the user-interface thread.
  static void BatteryCallBack(std::int32_t code);

  void ReadBatteryStatus();
  void ReadBatteryVoltage();
  void ReadBatteryTemperature();

 protected:
  void OnControlsBuilt() override;

 private:
  void OnLiveRefresh();
  void OnUpdate();
  void OnClear();
  void OnBatteryAlarm(std::int32_t code);

  EventJournal& journal_;
  NotificationReceiver notifications_;

  static inline std::uint32_t liveTickCounter_ = 0;
};

}  // namespace kmr4150
