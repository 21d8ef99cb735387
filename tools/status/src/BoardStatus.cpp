#include "status_cli/BoardStatus.h"

#include <array>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <variant>
#include <vector>

#include "BoardConnection.h"
#include "BoardFacts.h"
#include "CallGroup.h"
#include "Catalogue.h"
#include "DeviceCall.h"
#include "KMR4150.h"

namespace kmr4150::status {
namespace {

using settings::kDisableEnable;
using settings::kLowHigh;

// ---- Sections ----

constexpr Section kBoard{"board", "Board"};
constexpr Section kPower{"power", "Power"};
constexpr Section kBattery{"backup_battery", "Backup battery"};
constexpr Section kPoe{"poe", "PoE"};
constexpr Section kInputs{"inputs", "Inputs"};
constexpr Section kOutputs{"outputs", "Outputs"};
constexpr Section kRadios{"radios", "Radios"};
constexpr Section kWatchdog{"watchdog", "Watchdog"};

// ---- Metrics ----

constexpr Family kSupplyVolts{"kmr4150_supply_volts",
                              "Input supply voltage in volts (the board reports millivolts)."};
constexpr Family kInputFrequency{"kmr4150_input_frequency_hertz", "Input frequency in hertz."};
constexpr Family kIgnitionOn{
    "kmr4150_ignition_on",
    "Ignition: 1 on, 0 off; any other value is the board's code, which the utility shows as "
    "Undefined."};
constexpr Family kPowerType{
    "kmr4150_power_type",
    "Power input type, one series per type, 1 for the board's: 9-36v_default \"9~36V(default)\", "
    "reserved_9-36v \"Reserved(9~36)\", 24v, 12v; undefined for a code the utility does not "
    "know.",
    "type"};
constexpr Family kChargeStatus{
    "kmr4150_backup_battery_status",
    "Backup battery charge status, one series per status, 1 for the board's: none \"N/A\", "
    "charged \"Charge Finish.\", charging \"Charge Now.\", discharging \"Discharge Now.\", "
    "stopped \"Charge Stop.\"; undefined for a code the utility does not know.",
    "status"};
constexpr Family kBatteryVolts{"kmr4150_backup_battery_volts",
                               "Backup battery voltage in volts (the board reports millivolts)."};
constexpr Family kBatteryCelsius{"kmr4150_backup_battery_celsius",
                                 "Backup battery temperature in degrees Celsius."};
constexpr Family kPoeCelsius{"kmr4150_poe_celsius",
                             "Temperature of the PoE supply (PSE) in degrees Celsius."};
constexpr Family kPoeConsumption{
    "kmr4150_poe_consumption_watts",
    "Power drawn from the PoE supply by both ports, in whole watts as the board reports it."};
constexpr Family kPoeBudget{"kmr4150_poe_budget_watts",
                            "Power budget of the PoE supply, in whole watts as the board "
                            "reports it."};
constexpr Family kPortPowered{
    "kmr4150_poe_port_powered",
    "PoE port power: 1 on, 0 off; any other value is the board's code, which the utility shows "
    "as undefined.",
    "port"};
constexpr Family kPortConsumption{
    "kmr4150_poe_port_consumption_watts",
    "Power drawn by one PoE port, in whole watts as the board reports it.", "port"};
constexpr Family kGpiHigh{
    "kmr4150_gpi_high",
    "General-purpose input level: 1 high, 0 low; any other value is the board's code, which the "
    "utility shows as Undefined.",
    "input"};
constexpr Family kGpoHigh{
    "kmr4150_gpo_high",
    "General-purpose output level: 1 high, 0 low; any other value is the board's code, which "
    "the utility shows as Undefined.",
    "output"};
constexpr Family kRadioEnabled{
    "kmr4150_radio_enabled",
    "Radio module switched on: 1 enabled, 0 disabled; any other value is the board's code, "
    "which the utility shows as Undefined.",
    "radio"};
constexpr Family kWakeupEnabled{
    "kmr4150_radio_wakeup_enabled",
    "Waking the computer through the radio module: 1 enabled, 0 disabled; any other value is "
    "the board's code, which the utility shows as Undefined.",
    "radio"};
constexpr Family kWatchdogEnabled{
    "kmr4150_watchdog_enabled",
    "The MCU's watchdog: 1 enabled, 0 disabled; any other value is the board's code, which the "
    "utility shows as Undefined."};
constexpr Family kWatchdogTimeout{"kmr4150_watchdog_timeout_seconds",
                                  "Watchdog time-out in seconds."};

// ---- Readings, in report order ----

constexpr ReadingSpec kBios{
    .kind = ReadingKind::kText, .section = &kBoard, .key = "bios", .title = "BIOS Version"};
constexpr ReadingSpec kMcu{.kind = ReadingKind::kText,
                           .section = &kBoard,
                           .key = "mcu",
                           .title = "MCU Version",
                           .text = settings::McuVersionText};
constexpr ReadingSpec kHardware{.kind = ReadingKind::kText,
                                .section = &kBoard,
                                .key = "hardware",
                                .title = "Hardware Version",
                                .text = settings::HardwareRevisionText};
constexpr ReadingSpec kImei{
    .kind = ReadingKind::kText, .section = &kBoard, .key = "imei", .title = "IMEI"};

constexpr ReadingSpec kSupplyVoltage{.kind = ReadingKind::kMeasure,
                                     .section = &kPower,
                                     .key = "supply_volts",
                                     .title = "Input Voltage",
                                     .family = &kSupplyVolts,
                                     .perBaseUnit = settings::kMillivoltsPerVolt,
                                     .text = settings::VoltsText};
constexpr ReadingSpec kFrequency{.kind = ReadingKind::kMeasure,
                                 .section = &kPower,
                                 .key = "input_frequency_hertz",
                                 .title = "Frequency-In",
                                 .family = &kInputFrequency,
                                 .text = settings::HertzText,
                                 .failedText = settings::kFailedFrequencyText};
constexpr ReadingSpec kIgnition{.kind = ReadingKind::kState,
                                .section = &kPower,
                                .key = "ignition",
                                .title = "Ignition",
                                .family = &kIgnitionOn,
                                .states = settings::kIgnitionStates};
constexpr ReadingSpec kPowerTypeReading{.kind = ReadingKind::kState,
                                        .section = &kPower,
                                        .key = "power_type",
                                        .title = "Power Type",
                                        .family = &kPowerType,
                                        .states = settings::kPowerTypes,
                                        .stateSet = true};

constexpr ReadingSpec kBatteryStatus{.kind = ReadingKind::kState,
                                     .section = &kBattery,
                                     .key = "status",
                                     .title = "Backup Battery Status",
                                     .family = &kChargeStatus,
                                     .states = settings::kChargeStates,
                                     .stateSet = true};
constexpr ReadingSpec kBatteryVoltage{.kind = ReadingKind::kMeasure,
                                      .section = &kBattery,
                                      .key = "volts",
                                      .title = "Backup Battery Voltage",
                                      .family = &kBatteryVolts,
                                      .perBaseUnit = settings::kMillivoltsPerVolt,
                                      .text = settings::VoltsText};
constexpr ReadingSpec kBatteryTemperature{.kind = ReadingKind::kMeasure,
                                          .section = &kBattery,
                                          .key = "celsius",
                                          .title = "Backup Battery Temperature",
                                          .family = &kBatteryCelsius,
                                          .text = settings::CelsiusText};

constexpr ReadingSpec kPseFirmware{
    .kind = ReadingKind::kText, .section = &kPoe, .key = "pse_firmware", .title = "PSE FW Version"};
constexpr ReadingSpec kPseTemperature{.kind = ReadingKind::kMeasure,
                                      .section = &kPoe,
                                      .key = "celsius",
                                      .title = "PSE Temperature",
                                      .family = &kPoeCelsius,
                                      .text = settings::CelsiusText};
constexpr ReadingSpec kTotalConsumption{.kind = ReadingKind::kMeasure,
                                        .section = &kPoe,
                                        .key = "consumption_watts",
                                        .title = "Total Consumption (W)",
                                        .family = &kPoeConsumption};
constexpr ReadingSpec kPowerBudget{.kind = ReadingKind::kMeasure,
                                   .section = &kPoe,
                                   .key = "budget_watts",
                                   .title = "Power Budget (W)",
                                   .family = &kPoeBudget};

constexpr ReadingSpec PortStatus(std::string_view key, std::string_view title,
                                 std::string_view port) {
  return {.kind = ReadingKind::kState,
          .section = &kPoe,
          .key = key,
          .title = title,
          .family = &kPortPowered,
          .labelValue = port,
          .states = settings::kPortStates,
          .undefinedText = settings::kPortUndefinedText};
}
constexpr ReadingSpec kPort1Status = PortStatus("port1", "Port 1 Status", "1");
constexpr ReadingSpec kPort2Status = PortStatus("port2", "Port 2 Status", "2");

constexpr ReadingSpec PortConsumption(std::string_view key, std::string_view title,
                                      std::string_view port) {
  return {.kind = ReadingKind::kMeasure,
          .section = &kPoe,
          .key = key,
          .title = title,
          .family = &kPortConsumption,
          .labelValue = port};
}
constexpr ReadingSpec kPort1Consumption =
    PortConsumption("port1_consumption_watts", "Port 1 Power Consumption (W)", "1");
constexpr ReadingSpec kPort2Consumption =
    PortConsumption("port2_consumption_watts", "Port 2 Power Consumption (W)", "2");

constexpr ReadingSpec Level(const Section& section, const Family& family, std::string_view key,
                            std::string_view title, std::string_view setting,
                            std::string_view number) {
  return {.kind = ReadingKind::kState,
          .section = &section,
          .key = key,
          .title = title,
          .setting = setting,
          .family = &family,
          .labelValue = number,
          .states = kLowHigh};
}
constexpr std::array kGpis{Level(kInputs, kGpiHigh, "gpi1", "GPI1", {}, "1"),
                           Level(kInputs, kGpiHigh, "gpi2", "GPI2", {}, "2"),
                           Level(kInputs, kGpiHigh, "gpi3", "GPI3", {}, "3"),
                           Level(kInputs, kGpiHigh, "gpi4", "GPI4", {}, "4")};
constexpr std::array kGpos{Level(kOutputs, kGpoHigh, "gpo1", "GPO1", "gpo1", "1"),
                           Level(kOutputs, kGpoHigh, "gpo2", "GPO2", "gpo2", "2"),
                           Level(kOutputs, kGpoHigh, "gpo3", "GPO3", "gpo3", "3"),
                           Level(kOutputs, kGpoHigh, "gpo4", "GPO4", "gpo4", "4")};

// A radio's switch, read through the setting of the same key.
constexpr ReadingSpec Radio(const Family& family, std::string_view key, std::string_view title,
                            std::string_view radio) {
  return {.kind = ReadingKind::kState,
          .section = &kRadios,
          .key = key,
          .title = title,
          .setting = key,
          .family = &family,
          .labelValue = radio,
          .states = kDisableEnable};
}
constexpr ReadingSpec kWwan1 = Radio(kRadioEnabled, "wwan1", "WWAN1(CN19)", "wwan1");
constexpr ReadingSpec kWwan1Wakeup = Radio(kWakeupEnabled, "wwan1_wakeup", "WWAN1 Wakeup", "wwan1");
constexpr ReadingSpec kWwan2 = Radio(kRadioEnabled, "wwan2", "WWAN2(CN20)", "wwan2");
constexpr ReadingSpec kWifi1 = Radio(kRadioEnabled, "wifi1", "WiFi 1", "wifi1");
constexpr ReadingSpec kWifi2 = Radio(kRadioEnabled, "wifi2", "WiFi 2", "wifi2");
constexpr ReadingSpec kBt1 = Radio(kRadioEnabled, "bt1", "BT1", "bt1");
constexpr ReadingSpec kBt2 = Radio(kRadioEnabled, "bt2", "BT2", "bt2");
constexpr ReadingSpec kGps = Radio(kRadioEnabled, "gps", "GPS", "gps");

constexpr ReadingSpec kWatchdogSwitch{.kind = ReadingKind::kState,
                                      .section = &kWatchdog,
                                      .key = "enabled",
                                      .title = "WDT",
                                      .family = &kWatchdogEnabled,
                                      .states = kDisableEnable};
constexpr ReadingSpec kWatchdogTime{.kind = ReadingKind::kMeasure,
                                    .section = &kWatchdog,
                                    .key = "timeout_seconds",
                                    .title = "Time out",
                                    .family = &kWatchdogTimeout,
                                    .text = settings::SecondsText};

// Fills the readings one device call at a time.
class Reader {
 public:
  explicit Reader(BoardStatus& status) : status_(status) {}

  void Text(const ReadingSpec& spec, const settings::TextRead& read) {
    if (read.outcome.Succeeded()) {
      status_.readings.push_back({&spec, read.text});
    } else {
      Failed({&spec}, read.outcome.function);
    }
  }

  template <class Getter>
  void Number(const ReadingSpec& spec, settings::DeviceCall<Getter> getter) {
    std::int32_t value = 0;
    if (const settings::CallOutcome outcome = getter(&value); outcome.Succeeded()) {
      status_.readings.push_back({&spec, value});
    } else {
      Failed({&spec}, outcome.function);
    }
  }

  // The four levels of one call.
  template <class Getter>
  void Levels(const std::array<ReadingSpec, 4>& specs, settings::DeviceCall<Getter> getter) {
    std::array<std::int32_t, 4> levels{};
    if (const settings::CallOutcome outcome =
            getter(&levels[0], &levels[1], &levels[2], &levels[3]);
        !outcome.Succeeded()) {
      Failed({&specs[0], &specs[1], &specs[2], &specs[3]}, outcome.function);
      return;
    }
    for (std::size_t i = 0; i < specs.size(); ++i)
      status_.readings.push_back({&specs[i], levels[i]});
  }

  // Settings of one group, read by its getter as kmr4150-settings reads them.
  void Settings(std::initializer_list<const ReadingSpec*> specs) {
    const settings::CallGroup& group = *settings::FindSetting((*specs.begin())->setting).group;
    std::vector<settings::Value> values(group.members.size());
    const settings::CallOutcome outcome = group.read(values);
    if (!outcome.Succeeded()) {
      Failed(specs, outcome.function);
      return;
    }
    for (const ReadingSpec* spec : specs) {
      const std::size_t member = settings::FindSetting(spec->setting).member;
      status_.readings.push_back({spec, std::get<std::int32_t>(values[member])});
    }
  }

  // The watchdog's switch and time-out, two settings of two groups that one getter reads: one
  // call, as the page makes it, so that a failure is one failed call.
  void Watchdog(const ReadingSpec& enabled, const ReadingSpec& timeout) {
    std::int32_t on = 0;
    std::int32_t seconds = 0;
    const settings::CallOutcome outcome = settings::ReadWatchdogConfig(on, seconds);
    if (!outcome.Succeeded()) {
      Failed({&enabled, &timeout}, outcome.function);
      return;
    }
    status_.readings.push_back({&enabled, on});
    status_.readings.push_back({&timeout, seconds});
  }

 private:
  void Failed(std::initializer_list<const ReadingSpec*> specs, std::string_view function) {
    for (const ReadingSpec* spec : specs) status_.readings.push_back({spec, std::monostate{}});
    status_.failedCalls.emplace_back(function);
  }

  BoardStatus& status_;
};

}  // namespace

BoardStatus ReadBoardStatus() {
  BoardStatus status;
  const settings::BoardConnection connection;
  if (!connection.Connected()) {
    status.connectFailure = connection.Reason();
    return status;
  }
  status.connected = true;
  status.readTime = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  Reader reader(status);

  reader.Text(kBios, settings::ReadBiosVersion());
  reader.Number(kMcu, KMR_DEVICE_CALL(GetMCUVersion));
  reader.Number(kHardware, KMR_DEVICE_CALL(GetHWVersion));
  reader.Text(kImei, settings::ReadImei());

  reader.Number(kSupplyVoltage, KMR_DEVICE_CALL(GetSupplyVoltage));
  reader.Number(kFrequency, KMR_DEVICE_CALL(GetInputFrequency));
  reader.Number(kIgnition, KMR_DEVICE_CALL(GetIgnitionStatus));
  reader.Number(kPowerTypeReading, KMR_DEVICE_CALL(GetPowerType));

  reader.Number(kBatteryStatus, KMR_DEVICE_CALL(GetBackupBatteryStatus));
  reader.Number(kBatteryVoltage, KMR_DEVICE_CALL(GetBackupBatteryVoltage));
  reader.Number(kBatteryTemperature, KMR_DEVICE_CALL(GetBackupBatteryTemperature));

  reader.Number(kPseFirmware, KMR_DEVICE_CALL(GetPSEFWVersion));
  reader.Number(kPseTemperature, KMR_DEVICE_CALL(GetPSETemperature));
  reader.Number(kTotalConsumption, KMR_DEVICE_CALL(GetTotalConsumption));
  reader.Number(kPowerBudget, KMR_DEVICE_CALL(GetPowerBudget));
  reader.Number(kPort1Status, KMR_DEVICE_CALL(GetPort1Status));
  reader.Number(kPort2Status, KMR_DEVICE_CALL(GetPort2Status));
  reader.Number(kPort1Consumption, KMR_DEVICE_CALL(GetPort1PowerConsumption));
  reader.Number(kPort2Consumption, KMR_DEVICE_CALL(GetPort2PowerConsumption));

  reader.Levels(kGpis, KMR_DEVICE_CALL(GetGPIStatus));
  reader.Settings({&kGpos[0], &kGpos[1], &kGpos[2], &kGpos[3]});

  reader.Settings({&kWwan1, &kWwan1Wakeup, &kWwan2});
  reader.Settings({&kWifi1, &kWifi2});
  reader.Settings({&kBt1, &kBt2});
  reader.Settings({&kGps});
  reader.Watchdog(kWatchdogSwitch, kWatchdogTime);
  return status;
}

}  // namespace kmr4150::status
