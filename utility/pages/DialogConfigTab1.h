#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "../ChoiceList.h"
#include "../StagedReadPage.h"
#include "../platform/Platform.h"
#include "../resources/ConfigTab1Template.h"
#include "Catalogue.h"

namespace kmr4150 {

// The page's lists, in the order it fills them.
inline constexpr ChoiceListSource kConfigTab1Lists[] = {
    {config_tab1::kWwan1Choice, &settings::kWwan1},
    {config_tab1::kWwan1WakeupChoice, &settings::kWwan1Wakeup},
    {config_tab1::kWwan2Choice, &settings::kWwan2},
    {config_tab1::kWifi1Choice, &settings::kWifi1},
    {config_tab1::kWifi2Choice, &settings::kWifi2},
    {config_tab1::kBt1Choice, &settings::kBt1},
    {config_tab1::kBt2Choice, &settings::kBt2},
    {config_tab1::kGpsChoice, &settings::kGps},
    {config_tab1::kWatchdogChoice, &settings::kWatchdog},
    {config_tab1::kTimeoutChoice, &settings::kWatchdogTimeout}};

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

  // Runs the query of that name ("ReadMCUVersion" … "ReadWatchdogConfig") on its own.
  void Query(std::string_view name);

 private:
  struct Row {
    std::string_view query;
    void (CDialogConfigTab1::*read)();
  };
  // The staged read's queries, in their order.
  static std::span<const Row> Rows();
  static StagedReadPlan Plan(CDialogConfigTab1& page);

  void OnControlsBuilt() override;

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

  void ReadBIOSVersion();
  void OnLiveRefresh();

  void OnSetWWAN();
  void OnSetWiFi();
  void OnSetBT();
  void OnSetGPS();
  void OnSetWDT();
  void OnSetWDTTimeout();
  void OnUpdateSystemInfo();

  // What a "Set" sends for a list's selection: the index, or the number it stands for.
  std::int32_t Selection(ComboId combo) const;

  const BoardWrites& boardWrites_;
  static inline std::uint32_t liveTickCounter_ = 0;
};

}  // namespace kmr4150
