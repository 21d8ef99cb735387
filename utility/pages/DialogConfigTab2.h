#pragma once

#include <cstdint>

#include "../ChoiceList.h"
#include "../StagedReadPage.h"
#include "../platform/Platform.h"
#include "../resources/ConfigTab2Template.h"
#include "Catalogue.h"

namespace kmr4150 {

// The page's lists, in the order it fills them.
inline constexpr ChoiceListSource kConfigTab2Lists[] = {
    {config_tab2::kSim1Choice, &settings::kWwan1Sim},
    {config_tab2::kSim2Choice, &settings::kWwan2Sim},
    {config_tab2::kGpo1Choice, &settings::kGpo1},
    {config_tab2::kGpo2Choice, &settings::kGpo2},
    {config_tab2::kGpo3Choice, &settings::kGpo3},
    {config_tab2::kGpo4Choice, &settings::kGpo4},
    {config_tab2::kProgramLedChoice, &settings::kProgramLed},
    {config_tab2::kWakeOnLanChoice, &settings::kWakeOnLan},
    {config_tab2::kExternal12VChoice, &settings::kExternal12V},
    {config_tab2::kExternal5VChoice, &settings::kExternal5V}};

// "Config 2": the general-purpose outputs and inputs, the SIM card of each WWAN module, the
// program LED, wake on LAN and the external 12 V and 5 V supplies. Read in seven staged
// steps the first time the page is shown; after that a field is read again only by its
// group's command.
class CDialogConfigTab2 final : public StagedReadPage {
  Q_OBJECT

 public:
  CDialogConfigTab2(QWidget& parent, const Platform& platform);

  void ReadGPOStatus();
  void ReadGPIStatus();
  void ReadSIMCardStatus();
  void ReadProgramLEDStatus();
  void ReadWakeOnLanStatus();
  void ReadExternal12VStatus();
  void ReadExternal5VStatus();

 protected:
  void OnControlsBuilt() override;

 private:
  void OnSelectSIMCard();
  void OnSetGPO();
  void OnSetProgramLED();
  void OnGetGPI();
  void OnSetWakeOnLan();
  void OnSetExternal12V();
  void OnSetExternal5V();

  // What a command sends for a list's selection.
  std::int32_t Selection(ComboId combo) const;

  const BoardWrites& boardWrites_;
};

}  // namespace kmr4150
