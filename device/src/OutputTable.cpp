/*
 * Maps a getter's name to the place in the board's state where its values live. Integer getters
 * list slots, which are a member of Settings, a member of Facts or a live signal; text getters
 * carry a function that returns a reference to the string. The lookups search these tables by
 * exact name, and IsGetter combines both with two names that have no entry.
 */
#include "OutputTable.h"

#include <algorithm>

namespace kmr4150::board {
namespace {

using S = Settings;
using F = Facts;

// Never destroyed: the control socket's threads read the tables until the board joins them,
// which happens at exit after statics made later than the board are gone.
const std::vector<OutputGetter>& OutputGetters() {
  // The position of a slot is the position of the value, so reordering a row changes what callers
  // read and set. GetWWANStatus has three slots: its second value is wwan1Wakeup, and
  // SetOutputsRefusal accepts exactly three numbers for it.
  static const auto& getters = *new const std::vector<OutputGetter>{
      {"GetMCUVersion", {&F::mcuVersion}},
      {"GetHWVersion", {&F::hwVersion}},
      {"GetIgnitionStatus", {&F::ignition}},
      {"GetSupplyVoltage", {Live::kSupplyVoltage}},
      {"GetInputFrequency", {Live::kInputFrequency}},
      {"GetWWANStatus", {&S::wwan1Power, &S::wwan1Wakeup, &S::wwan2Power}},
      {"GetWiFiStatus", {&S::wifi1, &S::wifi2, &S::wifiExtra1, &S::wifiExtra2}},
      {"GetBTStatus", {&S::bt1, &S::bt2}},
      {"GetGPSStatus", {&S::gps}},
      {"GetWatchdogConfig", {&S::watchdogEnabled, &S::watchdogTimeout}},
      {"GetGPOStatus", {&S::gpo1, &S::gpo2, &S::gpo3, &S::gpo4}},
      {"GetGPIStatus", {&F::gpi1, &F::gpi2, &F::gpi3, &F::gpi4}},
      {"GetSIMCardStatus", {&S::wwan1Sim, &S::wwan2Sim}},
      {"GetProgramLEDStatus", {&S::programLed}},
      {"GetWakeOnLanStatus", {&S::wakeOnLan}},
      {"GetExternal12VStatus", {&S::external12V}},
      {"GetExternal5VStatus", {&S::external5V}},
      {"GetStartupShutdownOption", {&S::voltageLevel}},
      {"GetPowerType", {&F::powerType}},
      {"GetDelayTimeOption", {&S::powerOffTime, &S::powerOnTime, &S::delayOff, &S::delayOn}},
      {"GetAlarmTimer", {&S::alarmHour, &S::alarmMinute, &S::alarmSecond}},
      {"GetRTCStatus", {&S::rtcAlarm}},
      {"Get3GServerPort", {&S::serverPort}},
      {"GetTrackerStatus", {&S::tracker}},
      {"GetTrackerMode", {&S::trackerMode}},
      {"GetTrackerDelayTime", {&S::trackerDelay}},
      {"GetTrackerResponseTime", {&S::trackerResponse}},
      {"GetTrackerThreshtap", {&S::trackerThreshtap}},
      {"GetTrackerAngle", {&S::trackerAngle}},
      {"GetSMSStatus", {&S::sms}},
      {"GetSMSCodingType", {&S::smsCoding}},
      {"GetBackupBatteryStatus", {Live::kBatteryStatus}},
      {"GetBackupBatteryVoltage", {Live::kBatteryVoltage}},
      {"GetBackupBatteryTemperature", {Live::kBatteryTemperature}},
      {"GetPSEFWVersion", {&F::pseFwVersion}},
      {"GetPSETemperature", {Live::kPseTemperature}},
      {"GetTotalConsumption", {Live::kTotalConsumption}},
      {"GetPowerBudget", {&F::powerBudget}},
      {"GetPort1Status", {&F::port1Status}},
      {"GetPort2Status", {&F::port2Status}},
      {"GetPort1PowerConsumption", {Live::kPort1Consumption}},
      {"GetPort2PowerConsumption", {Live::kPort2Consumption}},
  };
  return getters;
}

const std::vector<TextGetter>& TextGetters() {
  // The functions return a reference, so one row serves both reading and writing. Rows with
  // indexCount 1 ignore the index they are given, so an index has to be compared with indexCount
  // before the call. The DNS and phone rows take their count from the array's type, which keeps it
  // right when the array grows, and at() throws std::out_of_range beyond it. Both SMS content rows
  // lead to the same smsMessage, so a text set through one name is also read through the other.
  static const auto& getters = *new const std::vector<TextGetter>{
      {"Get_BIOS_Version",
       [](BoardState& s, std::size_t) -> std::string& { return s.facts.biosVersion; }, 1},
      {"GetIMEI", [](BoardState& s, std::size_t) -> std::string& { return s.facts.imei; }, 1},
      {"GetMachineName",
       [](BoardState& s, std::size_t) -> std::string& { return s.settings.machineName; }, 1},
      {"Get3GAPN", [](BoardState& s, std::size_t) -> std::string& { return s.settings.apn; }, 1},
      {"Get3GServerIP",
       [](BoardState& s, std::size_t) -> std::string& { return s.settings.serverIp; }, 1},
      {"Get3GDNS",
       [](BoardState& s, std::size_t i) -> std::string& { return s.settings.dns.at(i); },
       std::tuple_size_v<decltype(Settings::dns)>},
      {"GetPhoneNumber",
       [](BoardState& s, std::size_t i) -> std::string& { return s.settings.phoneNumbers.at(i); },
       std::tuple_size_v<decltype(Settings::phoneNumbers)>},
      {"GetSMSContent_ASCII",
       [](BoardState& s, std::size_t) -> std::string& { return s.settings.smsMessage; }, 1},
      {"GetSMSContent_Unicode",
       [](BoardState& s, std::size_t) -> std::string& { return s.settings.smsMessage; }, 1},
  };
  return getters;
}

template <typename Getter>
const Getter* FindByName(const std::vector<Getter>& getters, std::string_view name) {
  // Compares the characters of the names, case included, one row after another. The pointer handed
  // back leads into the vector itself; it stays valid because the tables are const and never
  // destroyed.
  const auto found = std::ranges::find(getters, name, &Getter::name);
  return found == getters.end() ? nullptr : &*found;
}

}  // namespace

const OutputGetter* FindOutputGetter(std::string_view name) {
  return FindByName(OutputGetters(), name);
}

const TextGetter* FindTextGetter(std::string_view name) { return FindByName(TextGetters(), name); }

// FailGetter accepts just the names that pass here. Being a getter does not mean having slots:
// GetGsensorData passes, yet SetOutputsRefusal calls it unknown because it has no row in either
// table.
bool IsGetter(std::string_view name) {
  // The two getters outside the tables: the accelerometer's and the library's own version.
  return FindOutputGetter(name) != nullptr || FindTextGetter(name) != nullptr ||
         name == "GetGsensorData" || name == "Get_DLL_Version";
}

}  // namespace kmr4150::board
