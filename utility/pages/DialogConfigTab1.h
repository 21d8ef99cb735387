#pragma once

#include <cstdint>

#include "../StagedReadPage.h"
#include "../platform/TimerService.h"

namespace kmr4150 {

// "Config 1": system information, WWAN, WiFi, Bluetooth, GPS and the watchdog. Reads the
// BIOS version once when created, the rest in ten staged steps, then keeps the input
// voltage and frequency live while visible.
class CDialogConfigTab1 final : public StagedReadPage {
  Q_OBJECT

 public:
  explicit CDialogConfigTab1(TimerService& timers);

  // Live-refresh ticks that found the page visible, over the whole program run.
  static std::uint32_t LiveTickCounter() { return liveTickCounter_; }

  void ReadMCUVersion();
  void ReadHWVersion();
  void ReadIgnition();
  void ReadSupplyVoltage();
  void ReadInputFrequency();
  void ReadWWANStatus();
  void ReadWiFiStatus();
  void ReadBTStatus();
  void ReadGPSStatus();
  void ReadWatchdogConfig();

 protected:
  void OnInitDialog() override;

 private:
  void ReadBIOSVersion();
  void OnLiveRefresh();

  void OnSetWWAN();
  void OnSetWiFi();
  void OnSetBT();
  void OnSetGPS();
  void OnSetWDT();
  void OnSetWDTTimeout();
  void OnUpdateSystemInfo();

  int Selection(int comboId) const;
  void ConnectButton(int id, void (CDialogConfigTab1::*handler)());

  static inline std::uint32_t liveTickCounter_ = 0;
};

}  // namespace kmr4150
