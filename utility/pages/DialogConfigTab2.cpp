#include "DialogConfigTab2.h"

#include <QComboBox>
#include <array>
#include <cstdint>

#include "../ChoiceList.h"
#include "../FieldTexts.h"
#include "../resources/ConfigTab2Template.h"
#include "CallGroup.h"
#include "DeviceResult.h"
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
  return SelectedCode(Controls(), kConfigTab2Lists, combo);
}

void CDialogConfigTab2::ReadGPOStatus() {
  std::array<std::int32_t, 4> levels{};
  const auto codes = settings::ReadCodes(settings::kGpo1);
  const bool read = codes.has_value();
  if (read) std::copy(codes->begin(), codes->end(), levels.begin());
  ShowLevels(Controls(), {kGpo1Status, kGpo2Status, kGpo3Status, kGpo4Status}, levels, read);
}

void CDialogConfigTab2::ReadGPIStatus() {
  std::array<std::int32_t, 4> levels{};
  const bool read =
      settings::Succeeded(GetGPIStatus(&levels[0], &levels[1], &levels[2], &levels[3]));
  ShowLevels(Controls(), {kGpi1Status, kGpi2Status, kGpi3Status, kGpi4Status}, levels, read);
}

void CDialogConfigTab2::ReadSIMCardStatus() {
  const auto codes = settings::ReadCodes(settings::kWwan1Sim);
  Controls().SetText(kSim1Status, codes ? CodeText(Wwan1SimTexts(), (*codes)[0]) : kFailedReadText);
  Controls().SetText(kSim2Status, codes ? CodeText(Wwan2SimTexts(), (*codes)[1]) : kFailedReadText);
}

void CDialogConfigTab2::ReadProgramLEDStatus() {
  const auto codes = settings::ReadCodes(settings::kProgramLed);
  Controls().SetText(
      kProgramLedStatus,
      codes ? CodeText(ChoiceItems(settings::kProgramLed), (*codes)[0]) : kFailedReadText);
}

void CDialogConfigTab2::ShowSwitch(const settings::Setting& setting, FieldId field) {
  const auto codes = settings::ReadCodes(setting);
  Controls().SetText(field, codes ? DisableEnableText((*codes)[0]) : kFailedReadText);
}

void CDialogConfigTab2::ReadWakeOnLanStatus() {
  ShowSwitch(settings::kWakeOnLan, kWakeOnLanStatus);
}

void CDialogConfigTab2::ReadExternal12VStatus() {
  ShowSwitch(settings::kExternal12V, kExternal12VStatus);
}

void CDialogConfigTab2::ReadExternal5VStatus() {
  ShowSwitch(settings::kExternal5V, kExternal5VStatus);
}

void CDialogConfigTab2::OnSelectSIMCard() {
  ReportCommand(boardWrites_.WriteCodes(settings::kWwan1Sim,
                                        {Selection(kSim1Choice), Selection(kSim2Choice)}),
                QStringLiteral("Set SIM Card Select Success."),
                QStringLiteral("Set SIM Card Select Failed!!!"), [this] { ReadSIMCardStatus(); });
}

void CDialogConfigTab2::OnSetGPO() {
  ReportCommand(
      boardWrites_.WriteCodes(settings::kGpo1, {Selection(kGpo1Choice), Selection(kGpo2Choice),
                                                Selection(kGpo3Choice), Selection(kGpo4Choice)}),
      QStringLiteral("Set GPO success."), QStringLiteral("Set GPO failed!!!"),
      [this] { ReadGPOStatus(); });
}

void CDialogConfigTab2::OnSetProgramLED() {
  ReportCommand(boardWrites_.WriteCodes(settings::kProgramLed, {Selection(kProgramLedChoice)}),
                QStringLiteral("Set Program LED Control Success."),
                QStringLiteral("Set Program LED Control Failed!!!"),
                [this] { ReadProgramLEDStatus(); });
}

void CDialogConfigTab2::OnGetGPI() { ReadGPIStatus(); }

void CDialogConfigTab2::OnSetWakeOnLan() {
  ReportCommand(boardWrites_.WriteCodes(settings::kWakeOnLan, {Selection(kWakeOnLanChoice)}),
                QStringLiteral("Set Wake On Lan Success."),
                QStringLiteral("Set Wake On Lan Failed!!!"), [this] { ReadWakeOnLanStatus(); });
}

void CDialogConfigTab2::OnSetExternal12V() {
  ReportCommand(boardWrites_.WriteCodes(settings::kExternal12V, {Selection(kExternal12VChoice)}),
                QStringLiteral("Set External 12V Control Success."),
                QStringLiteral("Set External 12V Control Failed!!!"),
                [this] { ReadExternal12VStatus(); });
}

void CDialogConfigTab2::OnSetExternal5V() {
  ReportCommand(boardWrites_.WriteCodes(settings::kExternal5V, {Selection(kExternal5VChoice)}),
                QStringLiteral("Set External 5V Control Success."),
                QStringLiteral("Set External 5V Control Failed!!!"),
                [this] { ReadExternal5VStatus(); });
}

}  // namespace kmr4150
