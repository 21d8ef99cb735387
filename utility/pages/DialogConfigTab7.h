#pragma once

#include <cstdint>

#include "../StagedReadPage.h"
#include "../platform/Platform.h"

namespace kmr4150 {

// "PoE": the power-over-Ethernet supply's firmware version, temperature, consumption,
// budget and port states, read in eight staged steps; all but the firmware version then
// stay live while visible, one value per tick in turn.
class CDialogConfigTab7 final : public StagedReadPage {
  Q_OBJECT

 public:
  CDialogConfigTab7(QWidget& parent, const Platform& platform);

  // Live-refresh ticks that found the page visible, over the whole program run.
  static std::uint32_t LiveTickCounter() { return liveTickCounter_; }

  void ReadPSEFWVersion();
  void ReadPSETemperature();
  void ReadTotalConsumption();
  void ReadPowerBudget();
  void ReadPort1Status();
  void ReadPort2Status();
  void ReadPort1PowerConsumption();
  void ReadPort2PowerConsumption();

 private:
  void OnLiveRefresh();

  static inline std::uint32_t liveTickCounter_ = 0;
};

}  // namespace kmr4150
