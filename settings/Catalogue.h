// Every setting the setup pages can change, once: the pages fill their choice lists from here
// and kmr4150-settings names, checks, reads and writes profiles with it.
#pragma once

#include <array>

#include "Setting.h"

namespace kmr4150::settings {

// ---- Lists shared by several settings ----

inline constexpr std::array kDisableEnable{Choice{"Disable", "disable", 0},
                                           Choice{"Enable", "enable", 1}};
inline constexpr std::array kLowHigh{Choice{"Low", "low", 0}, Choice{"High", "high", 1}};

constexpr Setting Switch(std::string_view key, int initialIndex) {
  return {.key = key, .choices = kDisableEnable, .initialIndex = initialIndex};
}

// ---- Radios and watchdog ----

inline constexpr Setting kWwan1 = Switch("wwan1", 1);
inline constexpr Setting kWwan1Wakeup = Switch("wwan1_wakeup", 0);
inline constexpr Setting kWwan2 = Switch("wwan2", 1);
inline constexpr Setting kWifi1 = Switch("wifi1", 1);
inline constexpr Setting kWifi2 = Switch("wifi2", 1);
inline constexpr Setting kBt1 = Switch("bt1", 1);
inline constexpr Setting kBt2 = Switch("bt2", 1);
inline constexpr Setting kGps = Switch("gps", 1);
inline constexpr Setting kWatchdog = Switch("watchdog", 0);
inline constexpr Setting kWatchdogTimeout{
    .key = "watchdog_timeout_s", .kind = SettingKind::kNumber, .min = 3, .max = 255};

// ---- Outputs, SIM cards and switches ----

constexpr Setting Output(std::string_view key) {
  return {.key = key, .choices = kLowHigh, .initialIndex = 1};
}
inline constexpr Setting kGpo1 = Output("gpo1");
inline constexpr Setting kGpo2 = Output("gpo2");
inline constexpr Setting kGpo3 = Output("gpo3");
inline constexpr Setting kGpo4 = Output("gpo4");

// Each module chooses between its own two cards: index 0 is its first card.
inline constexpr std::array kWwan1Cards{Choice{"SIM Card 1", "sim1", 0},
                                        Choice{"SIM Card 2", "sim2", 1}};
inline constexpr std::array kWwan2Cards{Choice{"SIM Card 3", "sim3", 0},
                                        Choice{"SIM Card 4", "sim4", 1}};
inline constexpr Setting kWwan1Sim{.key = "wwan1_sim", .choices = kWwan1Cards};
inline constexpr Setting kWwan2Sim{.key = "wwan2_sim", .choices = kWwan2Cards};

inline constexpr std::array kLedStates{Choice{"LED OFF", "off", 0}, Choice{"LED ON", "on", 1}};
inline constexpr Setting kProgramLed{.key = "program_led", .choices = kLedStates};
inline constexpr Setting kWakeOnLan = Switch("wake_on_lan", 0);
inline constexpr Setting kExternal12V = Switch("external_12v", 0);
inline constexpr Setting kExternal5V = Switch("external_5v", 0);

// ---- Power management and wake-up ----

// Startup and shutdown threshold of a 12 V supply, then of a 24 V supply.
inline constexpr std::array kVoltageLevels{
    Choice{"11.5V  10.5V    23.0V   21.0V", "11.5V-10.5V/23.0V-21.0V", 0},
    Choice{"12.0V  11.0V    24.0V   22.0V", "12.0V-11.0V/24.0V-22.0V", 1},
    Choice{"12.5V  11.0V    25.0V   22.0V", "12.5V-11.0V/25.0V-22.0V", 2},
    Choice{"12.5V  11.5V    25.0V   23.0V", "12.5V-11.5V/25.0V-23.0V", 3}};
inline constexpr Setting kLowVoltageProtection{.key = "low_voltage_protection",
                                               .choices = kVoltageLevels};

inline constexpr std::array kPowerOffTimes{
    Choice{"20 Sec", "20s", 0},    Choice{"1 Min", "1min", 1},    Choice{"5 Mins", "5min", 2},
    Choice{"10 Mins", "10min", 3}, Choice{"30 Mins", "30min", 4}, Choice{"1 Hour", "1h", 5},
    Choice{"6 Hours", "6h", 6},    Choice{"18 Hours", "18h", 7}};
inline constexpr std::array kPowerOnTimes{
    Choice{"10 Sec", "10s", 0},    Choice{"30 Sec", "30s", 1},    Choice{"1Min", "1min", 2},
    Choice{"5 Mins", "5min", 3},   Choice{"10 Mins", "10min", 4}, Choice{"15 Mins", "15min", 5},
    Choice{"30 Mins", "30min", 6}, Choice{"1 Hour", "1h", 7}};
inline constexpr Setting kPowerOffTime{.key = "power_off_time", .choices = kPowerOffTimes};
inline constexpr Setting kDelayOff = Switch("delay_off", 0);
inline constexpr Setting kPowerOnTime{.key = "power_on_time", .choices = kPowerOnTimes};
inline constexpr Setting kDelayOn = Switch("delay_on", 0);

inline constexpr Setting kAlarmHour{
    .key = "alarm_hour", .kind = SettingKind::kNumber, .min = 0, .max = 23};
inline constexpr Setting kAlarmMinute{
    .key = "alarm_minute", .kind = SettingKind::kNumber, .min = 0, .max = 59};
inline constexpr Setting kAlarmSecond{
    .key = "alarm_second", .kind = SettingKind::kNumber, .min = 0, .max = 59};
inline constexpr Setting kRtcAlarm = Switch("rtc_alarm", 0);

// ---- Mobile network and tracker ----

inline constexpr Setting kApn{.key = "apn", .kind = SettingKind::kText, .maxBytes = 63};
inline constexpr Setting kDns1{.key = "dns1", .kind = SettingKind::kAddress};
inline constexpr Setting kDns2{.key = "dns2", .kind = SettingKind::kAddress};
inline constexpr Setting kServerIp{.key = "server_ip", .kind = SettingKind::kAddress};
inline constexpr Setting kServerPort{
    .key = "server_port", .kind = SettingKind::kNumber, .min = 0, .max = 65535};
inline constexpr Setting kMachineName{
    .key = "machine_name", .kind = SettingKind::kText, .maxBytes = 15};

// Ten stored numbers; a page lists the slots as "01" to "10".
inline constexpr int kPhoneSlots = 10;
constexpr Setting PhoneNumber(std::string_view key) {
  return {.key = key, .kind = SettingKind::kText, .maxBytes = 19};
}
inline constexpr std::array<Setting, kPhoneSlots> kPhoneNumbers{
    PhoneNumber("phone_number_01"), PhoneNumber("phone_number_02"), PhoneNumber("phone_number_03"),
    PhoneNumber("phone_number_04"), PhoneNumber("phone_number_05"), PhoneNumber("phone_number_06"),
    PhoneNumber("phone_number_07"), PhoneNumber("phone_number_08"), PhoneNumber("phone_number_09"),
    PhoneNumber("phone_number_10")};
// "01" for slot 0.
std::vector<std::string> PhoneSlotItems();

inline constexpr Setting kTracker = Switch("tracker", 0);
inline constexpr std::array kTrackerModes{Choice{"Event", "event", 0},
                                          Choice{"Continuous + Event", "continuous_and_event", 1}};
inline constexpr Setting kTrackerMode{.key = "tracker_mode", .choices = kTrackerModes};

// Seconds.
inline constexpr std::array kActivationTimes{
    Choice{"1 min", "1min", 60},  Choice{"2 min", "2min", 120}, Choice{"3 min", "3min", 180},
    Choice{"5 min", "5min", 300}, Choice{"7 min", "7min", 420}, Choice{"10 min", "10min", 600}};
inline constexpr Setting kTrackerActivationTime{
    .key = "tracker_activation_time", .choices = kActivationTimes, .codeWithoutSelection = 60};
inline constexpr std::array kSendPeriods{
    Choice{"1 min", "1min", 60},        Choice{"10 min", "10min", 600},
    Choice{"60 min", "60min", 3600},    Choice{"180 min", "180min", 10800},
    Choice{"360 min", "360min", 21600}, Choice{"720 min", "720min", 43200}};
inline constexpr Setting kTrackerSendPeriod{
    .key = "tracker_send_period", .choices = kSendPeriods, .codeWithoutSelection = 1};

// 16 codes per g, the last held at 255.
inline constexpr std::array kAccelerationForces{Choice{"4 g", "4g", 64}, Choice{"8 g", "8g", 128},
                                                Choice{"12 g", "12g", 192},
                                                Choice{"16 g", "16g", 255}};
inline constexpr Setting kTrackerAccelerationForce{.key = "tracker_acceleration_force",
                                                   .choices = kAccelerationForces,
                                                   .initialIndex = 1,
                                                   .codeWithoutSelection = 64};
// 256 times the sine of the angle.
inline constexpr std::array kTiltAngles{
    Choice{"30\u00B0", "30deg", 128}, Choice{"40\u00B0", "40deg", 165},
    Choice{"50\u00B0", "50deg", 196}, Choice{"60\u00B0", "60deg", 222}};
inline constexpr Setting kTrackerTiltAngle{
    .key = "tracker_tilt_angle", .choices = kTiltAngles, .codeWithoutSelection = 128};

inline constexpr Setting kSms = Switch("sms", 0);
inline constexpr std::int32_t kSmsAsciiCoding = 0;
inline constexpr std::int32_t kSmsUnicodeCoding = 1;
inline constexpr std::array kSmsCodings{Choice{"ASCII", "ascii", kSmsAsciiCoding},
                                        Choice{"Unicode", "unicode", kSmsUnicodeCoding}};
inline constexpr Setting kSmsCoding{.key = "sms_coding", .choices = kSmsCodings};
inline constexpr std::size_t kSmsAsciiBytes = 127;
inline constexpr std::size_t kSmsUnicodeUnits = 63;
// Its limit depends on the coding (SmsTextProblem); no text of 63 UTF-16 units takes more
// than three UTF-8 bytes a unit.
inline constexpr Setting kSmsText{
    .key = "sms_text", .kind = SettingKind::kText, .maxBytes = 3 * kSmsUnicodeUnits};

// Why text cannot be sent in the coding (a kSmsCodings code), or nullopt.
std::optional<std::string> SmsTextProblem(std::int32_t coding, const std::string& text);

}  // namespace kmr4150::settings
