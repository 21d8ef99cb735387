#include "DialogConfigTab7.h"

#include <array>

#include "../FieldTexts.h"
#include "../resources/ConfigTab7Template.h"
#include "DeviceResult.h"
#include "KMR4150.h"
#include "Readings.h"

namespace kmr4150 {
namespace {

using namespace config_tab7;

// This page writes its out-of-range values in lower case.
QString PortStatusText(std::int32_t status) {
  return FieldText(
      settings::StateText(settings::kPortStates, status, settings::kPortUndefinedText));
}

// Reads one value into its field: as text on success, "?" otherwise.
void ReadInto(const DialogControls& controls, FieldId field, std::int32_t (*getter)(std::int32_t*),
              QString (*text)(std::int32_t)) {
  std::int32_t value = 0;
  controls.SetText(field, settings::Succeeded(getter(&value)) ? text(value) : kFailedReadText);
}

// Plain digits without a unit.
QString Number(std::int32_t value) { return QString::number(value); }

QString Celsius(std::int32_t value) { return FieldText(settings::CelsiusText(value)); }

}  // namespace

// Each step makes one device query. The firmware version is read here only, as the live rotation
// leaves it out.
CDialogConfigTab7::CDialogConfigTab7(QWidget& parent, const Platform& platform)
    : StagedReadPage(kConfigTab7Template, parent, platform.timers,
                     {.steps = {[this] { ReadPSEFWVersion(); }, [this] { ReadPSETemperature(); },
                                [this] { ReadTotalConsumption(); }, [this] { ReadPowerBudget(); },
                                [this] { ReadPort1Status(); }, [this] { ReadPort2Status(); },
                                [this] { ReadPort1PowerConsumption(); },
                                [this] { ReadPort2PowerConsumption(); }},
                      .stepIntervalMs = 100,
                      .firstLiveIntervalMs = 100,
                      .liveQuery = [this] { OnLiveRefresh(); }}) {}

void CDialogConfigTab7::ReadPSEFWVersion() {
  ReadInto(Controls(), kPseFirmwareVersion, GetPSEFWVersion, Number);
}

void CDialogConfigTab7::ReadPSETemperature() {
  ReadInto(Controls(), kPseTemperature, GetPSETemperature, Celsius);
}

void CDialogConfigTab7::ReadTotalConsumption() {
  ReadInto(Controls(), kTotalConsumption, GetTotalConsumption, Number);
}

void CDialogConfigTab7::ReadPowerBudget() {
  ReadInto(Controls(), kPowerBudget, GetPowerBudget, Number);
}

void CDialogConfigTab7::ReadPort1Status() {
  ReadInto(Controls(), kPort1Status, GetPort1Status, PortStatusText);
}

void CDialogConfigTab7::ReadPort2Status() {
  ReadInto(Controls(), kPort2Status, GetPort2Status, PortStatusText);
}

void CDialogConfigTab7::ReadPort1PowerConsumption() {
  ReadInto(Controls(), kPort1PowerConsumption, GetPort1PowerConsumption, Number);
}

void CDialogConfigTab7::ReadPort2PowerConsumption() {
  ReadInto(Controls(), kPort2PowerConsumption, GetPort2PowerConsumption, Number);
}

void CDialogConfigTab7::OnLiveRefresh() {
  // Every value but the firmware version, one per tick in turn.
  using Query = void (CDialogConfigTab7::*)();
  // The order here sets the turns: at counter 9, 9 % 7 = 2 picks ReadPowerBudget. The modulus
  // follows the array's size, so a new entry needs only the 7 in the type changed, and lengthens
  // the wait between two reads of the same value.
  static constexpr std::array<Query, 7> kRotation{
      &CDialogConfigTab7::ReadPSETemperature,       &CDialogConfigTab7::ReadTotalConsumption,
      &CDialogConfigTab7::ReadPowerBudget,          &CDialogConfigTab7::ReadPort1Status,
      &CDialogConfigTab7::ReadPort2Status,          &CDialogConfigTab7::ReadPort1PowerConsumption,
      &CDialogConfigTab7::ReadPort2PowerConsumption};
  (this->*kRotation[liveTickCounter_ % kRotation.size()])();
  // Static, so a page built later goes on from here. On overflow the unsigned counter wraps to 0
  // and the turn goes back to the temperature.
  ++liveTickCounter_;
}

}  // namespace kmr4150
