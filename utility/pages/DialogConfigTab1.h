#pragma once

#include <cstdint>

#include "../StagedReadPage.h"
#include "../platform/Platform.h"

namespace kmr4150 {

// "Config 1": system information, WWAN, WiFi, Bluetooth, GPS and the watchdog. Reads the
// BIOS version once when created, the rest in ten staged steps, then keeps the input
// voltage and frequency live while visible.
class CDialogConfigTab1 final : public StagedReadPage {
  Q_OBJECT

 public:
  CDialogConfigTab1(QWidget& parent, const Platform& platform);

  void OnInitDialog() override;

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

 private:
  void OnControlsBuilt() override;

  void ReadBIOSVersion();
  void OnLiveRefresh();

  void OnSetWWAN();
  void OnSetWiFi();
  void OnSetBT();
  void OnSetGPS();
  void OnSetWDT();
  void OnSetWDTTimeout();
  void OnUpdateSystemInfo();

  int Selection(ComboId combo) const;

  static inline std::uint32_t liveTickCounter_ = 0;
};

}  // namespace kmr4150
