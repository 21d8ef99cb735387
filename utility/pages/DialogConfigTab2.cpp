#include "DialogConfigTab2.h"

#include <QComboBox>
#include <array>
#include <cstdint>

#include "../ChoiceList.h"
#include "../FieldTexts.h"
#include "../resources/ConfigTab2Template.h"
#include "KMR4150.h"

namespace kmr4150 {

using namespace config_tab2;

namespace {

// ---- The texts of what is read; the lists come from the settings catalogue ----

// The SIM fields show the bare number of the card in use.
QStringList Wwan1SimTexts() { return {QStringLiteral("1"), QStringLiteral("2")}; }
QStringList Wwan2SimTexts() { return {QStringLiteral("3"), QStringLiteral("4")}; }

// ---- End of the texts ----

// Writes four levels read by one call, "?" in each when the call failed.
void ShowLevels(const DialogControls& controls, const std::array<FieldId, 4>& fields,
                const std::array<std::int32_t, 4>& levels, bool read) {
  const QStringList texts = ChoiceItems(settings::kGpo1);  // "Low", "High"
  for (std::size_t i = 0; i < fields.size(); ++i) {
    controls.SetText(fields[i], read ? CodeText(texts, levels[i]) : kFailedReadText);
  }
}

}  // namespace

CDialogConfigTab2::CDialogConfigTab2(QWidget& parent, const Platform& platform)
    : StagedReadPage(
          kConfigTab2Template, parent, platform.timers,
          {.steps = {[this] { ReadGPOStatus(); }, [this] { ReadGPIStatus(); },
                     [this] { ReadSIMCardStatus(); }, [this] { ReadProgramLEDStatus(); },
                     [this] { ReadWakeOnLanStatus(); }, [this] { ReadExternal12VStatus(); },
                     [this] { ReadExternal5VStatus(); }},
           .stepIntervalMs = 100,
           .firstLiveIntervalMs = std::nullopt,  // no live refresh
           .liveQuery = nullptr}),
      boardWrites_(platform.boardWrites) {}

void CDialogConfigTab2::OnControlsBuilt() {
  FillChoiceLists(Controls(), kConfigTab2Lists);

  OnClicked(kSelectSimCard, &CDialogConfigTab2::OnSelectSIMCard);
  OnClicked(kSetGpo, &CDialogConfigTab2::OnSetGPO);
  OnClicked(kSetProgramLed, &CDialogConfigTab2::OnSetProgramLED);
  OnClicked(kGetGpi, &CDialogConfigTab2::OnGetGPI);
  OnClicked(kSetWakeOnLan, &CDialogConfigTab2::OnSetWakeOnLan);
  OnClicked(kSetExternal12V, &CDialogConfigTab2::OnSetExternal12V);
  OnClicked(kSetExternal5V, &CDialogConfigTab2::OnSetExternal5V);
}

std::int32_t CDialogConfigTab2::Selection(ComboId combo) const {
  return SelectedCode(Controls()[combo], SettingOf(kConfigTab2Lists, combo));
}

void CDialogConfigTab2::ReadGPOStatus() {
  std::array<std::int32_t, 4> levels{};
  const bool read = GetGPOStatus(&levels[0], &levels[1], &levels[2], &levels[3]) == 1;
  ShowLevels(Controls(), {kGpo1Status, kGpo2Status, kGpo3Status, kGpo4Status}, levels, read);
}

void CDialogConfigTab2::ReadGPIStatus() {
  std::array<std::int32_t, 4> levels{};
  const bool read = GetGPIStatus(&levels[0], &levels[1], &levels[2], &levels[3]) == 1;
  ShowLevels(Controls(), {kGpi1Status, kGpi2Status, kGpi3Status, kGpi4Status}, levels, read);
}

void CDialogConfigTab2::ReadSIMCardStatus() {
  std::int32_t wwan1 = 0;
  std::int32_t wwan2 = 0;
  const bool read = GetSIMCardStatus(&wwan1, &wwan2) == 1;
  Controls().SetText(kSim1Status, read ? CodeText(Wwan1SimTexts(), wwan1) : kFailedReadText);
  Controls().SetText(kSim2Status, read ? CodeText(Wwan2SimTexts(), wwan2) : kFailedReadText);
}

void CDialogConfigTab2::ReadProgramLEDStatus() {
  std::int32_t on = 0;
  Controls().SetText(kProgramLedStatus, GetProgramLEDStatus(&on) == 1
                                            ? CodeText(ChoiceItems(settings::kProgramLed), on)
                                            : kFailedReadText);
}

void CDialogConfigTab2::ReadWakeOnLanStatus() {
  std::int32_t enabled = 0;
  Controls().SetText(kWakeOnLanStatus, GetWakeOnLanStatus(&enabled) == 1
                                           ? DisableEnableText(enabled)
                                           : kFailedReadText);
}

void CDialogConfigTab2::ReadExternal12VStatus() {
  std::int32_t enabled = 0;
  Controls().SetText(kExternal12VStatus, GetExternal12VStatus(&enabled) == 1
                                             ? DisableEnableText(enabled)
                                             : kFailedReadText);
}

void CDialogConfigTab2::ReadExternal5VStatus() {
  std::int32_t enabled = 0;
  Controls().SetText(kExternal5VStatus, GetExternal5VStatus(&enabled) == 1
                                            ? DisableEnableText(enabled)
                                            : kFailedReadText);
}

void CDialogConfigTab2::OnSelectSIMCard() {
  const std::int32_t wwan1 = Selection(kSim1Choice);
  const std::int32_t wwan2 = Selection(kSim2Choice);
  ReportCommand(boardWrites_.Succeeded([&] { return SetSIMCardSelect(wwan1, wwan2) == 1; }),
                QStringLiteral("Set SIM Card Select Success."),
                QStringLiteral("Set SIM Card Select Failed!!!"), [this] { ReadSIMCardStatus(); });
}

void CDialogConfigTab2::OnSetGPO() {
  const std::int32_t gpo1 = Selection(kGpo1Choice);
  const std::int32_t gpo2 = Selection(kGpo2Choice);
  const std::int32_t gpo3 = Selection(kGpo3Choice);
  const std::int32_t gpo4 = Selection(kGpo4Choice);
  ReportCommand(boardWrites_.Succeeded([&] { return SetGPOControl(gpo1, gpo2, gpo3, gpo4) == 1; }),
                QStringLiteral("Set GPO success."), QStringLiteral("Set GPO failed!!!"),
                [this] { ReadGPOStatus(); });
}

void CDialogConfigTab2::OnSetProgramLED() {
  ReportCommand(boardWrites_.Succeeded(
                    [this] { return SetProgramLEDControl(Selection(kProgramLedChoice)) == 1; }),
                QStringLiteral("Set Program LED Control Success."),
                QStringLiteral("Set Program LED Control Failed!!!"),
                [this] { ReadProgramLEDStatus(); });
}

void CDialogConfigTab2::OnGetGPI() { ReadGPIStatus(); }

void CDialogConfigTab2::OnSetWakeOnLan() {
  ReportCommand(boardWrites_.Succeeded(
                    [this] { return SetWakeOnLanControl(Selection(kWakeOnLanChoice)) == 1; }),
                QStringLiteral("Set Wake On Lan Success."),
                QStringLiteral("Set Wake On Lan Failed!!!"), [this] { ReadWakeOnLanStatus(); });
}

void CDialogConfigTab2::OnSetExternal12V() {
  ReportCommand(boardWrites_.Succeeded(
                    [this] { return SetExternal12VControl(Selection(kExternal12VChoice)) == 1; }),
                QStringLiteral("Set External 12V Control Success."),
                QStringLiteral("Set External 12V Control Failed!!!"),
                [this] { ReadExternal12VStatus(); });
}

void CDialogConfigTab2::OnSetExternal5V() {
  ReportCommand(boardWrites_.Succeeded(
                    [this] { return SetExternal5VControl(Selection(kExternal5VChoice)) == 1; }),
                QStringLiteral("Set External 5V Control Success."),
                QStringLiteral("Set External 5V Control Failed!!!"),
                [this] { ReadExternal5VStatus(); });
}

}  // namespace kmr4150
