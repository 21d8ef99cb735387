#pragma once

#include "../StagedReadPage.h"
#include "../platform/Platform.h"

namespace kmr4150 {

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

  int Selection(ComboId combo) const;
};

}  // namespace kmr4150
