// The device calls of every group, with the buffers the pages use for their texts.
#include <algorithm>
#include <array>
#include <ctime>
#include <initializer_list>

#include "CallGroup.h"
#include "Catalogue.h"
#include "KMR4150.h"
#include "SmsTextUtf16.h"

namespace kmr4150::settings {
namespace {

std::int32_t Code(std::span<const Value> values, std::size_t i) {
  return std::get<std::int32_t>(values[i]);
}

const std::string& Text(std::span<const Value> values, std::size_t i) {
  return std::get<std::string>(values[i]);
}

std::int32_t Length(const std::string& text) { return static_cast<std::int32_t>(text.size()); }

void Store(std::span<Value> values, std::initializer_list<std::int32_t> codes) {
  std::ranges::copy(codes, values.begin());
}

// A getter of one integer and its setter.
CallGroup Single(const Setting& setting, std::string_view getterName,
                 std::int32_t (*getter)(std::int32_t*), std::string_view setterName,
                 std::int32_t (*setter)(std::int32_t)) {
  return {getterName,
          setterName,
          {&setting},
          [=](std::span<Value> values) {
            std::int32_t value = 0;
            const std::int32_t result = getter(&value);
            Store(values, {value});
            return CallOutcome{getterName, result};
          },
          [=](std::span<const Value> values) {
            return CallOutcome{setterName, setter(Code(values, 0))};
          },
          {}};
}

// A text read into a zero-filled buffer of size bytes; the text ends at the first NUL.
CallOutcome ReadText(std::string_view getterName,
                     const std::function<std::int32_t(char*, std::int32_t)>& getter,
                     std::int32_t size, Value& value) {
  std::string buffer(static_cast<std::size_t>(size), '\0');
  const std::int32_t result = getter(buffer.data(), size);
  value = buffer.substr(0, buffer.find('\0'));
  return {getterName, result};
}

CallGroup TextSetting(const Setting& setting, std::string_view getterName,
                      std::int32_t (*getter)(char*, std::int32_t), std::int32_t bufferSize,
                      std::string_view setterName,
                      std::int32_t (*setter)(const char*, std::int32_t)) {
  return {
      getterName,
      setterName,
      {&setting},
      [=](std::span<Value> values) { return ReadText(getterName, getter, bufferSize, values[0]); },
      [=](std::span<const Value> values) {
        const std::string& text = Text(values, 0);
        return CallOutcome{setterName, setter(text.c_str(), Length(text))};
      },
      {}};
}

constexpr std::int32_t kAddressBuffer = 17;

CallGroup Dns(const Setting& setting, std::int32_t server) {
  return {"Get3GDNS",
          "Set3GDNS",
          {&setting},
          [=](std::span<Value> values) {
            return ReadText(
                "Get3GDNS",
                [server](char* text, std::int32_t size) { return Get3GDNS(server, text, size); },
                kAddressBuffer, values[0]);
          },
          [=](std::span<const Value> values) {
            const std::string& text = Text(values, 0);
            return CallOutcome{"Set3GDNS", Set3GDNS(server, text.c_str(), Length(text))};
          },
          {}};
}

// The phone-number functions take a 20-byte buffer and the constant 1 in place of a size.
constexpr std::size_t kPhoneBuffer = 20;
constexpr std::int32_t kOneNumber = 1;

CallGroup PhoneNumber(const Setting& setting, std::int32_t slot) {
  return {"GetPhoneNumber",
          "SetPhoneNumber",
          {&setting},
          [=](std::span<Value> values) {
            std::array<char, kPhoneBuffer> buffer{};
            const std::int32_t result = GetPhoneNumber(slot, buffer.data(), kOneNumber);
            values[0] = std::string(buffer.data(), std::ranges::find(buffer, '\0'));
            return CallOutcome{"GetPhoneNumber", result};
          },
          [=](std::span<const Value> values) {
            std::array<char, kPhoneBuffer> buffer{};
            // Cut to leave the terminator; a checked value always fits.
            const std::string& number = Text(values, 0);
            std::copy_n(number.begin(), std::min(number.size(), kPhoneBuffer - 1), buffer.begin());
            return CallOutcome{"SetPhoneNumber", SetPhoneNumber(slot, buffer.data(), kOneNumber)};
          },
          {}};
}

constexpr std::int32_t kSmsAsciiBuffer = 128;
constexpr std::int32_t kSmsUnicodeBuffer = 64;

CallOutcome ReadSmsMessage(std::span<Value> values) {
  std::int32_t coding = 0;
  const std::int32_t result = GetSMSCodingType(&coding);
  values[0] = coding;
  values[1] = std::string();
  if (result != 1) return {"GetSMSCodingType", result};
  if (coding == kSmsAsciiCoding) {
    return ReadText("GetSMSContent_ASCII", GetSMSContent_ASCII, kSmsAsciiBuffer, values[1]);
  }
  if (coding == kSmsUnicodeCoding) {
    std::array<char16_t, kSmsUnicodeBuffer> buffer{};
    const std::int32_t textResult = GetSMSContent_Unicode(buffer.data(), kSmsUnicodeBuffer);
    values[1] = board::Utf16ToUtf8(std::u16string_view(
        buffer.data(),
        static_cast<std::size_t>(std::ranges::find(buffer, u'\0') - buffer.begin())));
    return {"GetSMSContent_Unicode", textResult};
  }
  return {"GetSMSCodingType", result};  // a coding without a text function: no text to read
}

// The coding first, so the device takes the text in the coding it is sent in.
CallOutcome WriteSmsMessage(std::span<const Value> values) {
  const std::int32_t coding = Code(values, 0);
  if (const std::int32_t result = SetSMSCodingType(coding); result != 1) {
    return {"SetSMSCodingType", result};
  }
  const std::string& text = Text(values, 1);
  // On failure the board holds the new coding with the old text.
  constexpr std::size_t kCodingTaken = 1;
  if (coding == kSmsUnicodeCoding) {
    const std::u16string wide = board::Utf8ToUtf16(text);
    return {"SetSMSContent_Unicode",
            SetSMSContent_Unicode(wide.c_str(), static_cast<std::int32_t>(wide.size())),
            kCodingTaken};
  }
  return {"SetSMSContent_ASCII", SetSMSContent_ASCII(text.c_str(), Length(text)), kCodingTaken};
}

// The wake-up time counts on the MCU's clock, so the clock is set to the computer's local time
// first, as the page's "Set" does; a failed clock setting leaves the alarm time unsent.
CallOutcome WriteAlarmTime(std::span<const Value> values) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (const std::int32_t result = SetRTCTimer(local.tm_hour, local.tm_min, local.tm_sec);
      result != 1) {
    return {"SetRTCTimer", result};
  }
  return {"SetAlarmTimer", SetAlarmTimer(Code(values, 0), Code(values, 1), Code(values, 2))};
}

std::vector<CallGroup> MakeGroups() {
  std::vector<CallGroup> groups;
  groups.push_back({"GetWWANStatus",
                    "SetWWANControl",
                    {&kWwan1, &kWwan1Wakeup, &kWwan2},
                    [](std::span<Value> values) {
                      std::int32_t wwan1 = 0, wakeup = 0, wwan2 = 0;
                      const std::int32_t result = GetWWANStatus(&wwan1, &wakeup, &wwan2);
                      Store(values, {wwan1, wakeup, wwan2});
                      return CallOutcome{"GetWWANStatus", result};
                    },
                    [](std::span<const Value> values) {
                      return CallOutcome{
                          "SetWWANControl",
                          SetWWANControl(Code(values, 0), Code(values, 1), Code(values, 2))};
                    },
                    {}});
  // The two further WiFi values are sent as 1 and 1, as the page does.
  groups.push_back({"GetWiFiStatus",
                    "SetWiFiControl",
                    {&kWifi1, &kWifi2},
                    [](std::span<Value> values) {
                      std::int32_t wifi1 = 0, wifi2 = 0, extra1 = 1, extra2 = 1;
                      const std::int32_t result = GetWiFiStatus(&wifi1, &wifi2, &extra1, &extra2);
                      Store(values, {wifi1, wifi2});
                      return CallOutcome{"GetWiFiStatus", result};
                    },
                    [](std::span<const Value> values) {
                      return CallOutcome{"SetWiFiControl",
                                         SetWiFiControl(Code(values, 0), Code(values, 1), 1, 1)};
                    },
                    {}});
  groups.push_back(
      {"GetBTStatus",
       "SetBTControl",
       {&kBt1, &kBt2},
       [](std::span<Value> values) {
         std::int32_t bt1 = 0, bt2 = 0;
         const std::int32_t result = GetBTStatus(&bt1, &bt2);
         Store(values, {bt1, bt2});
         return CallOutcome{"GetBTStatus", result};
       },
       [](std::span<const Value> values) {
         return CallOutcome{"SetBTControl", SetBTControl(Code(values, 0), Code(values, 1))};
       },
       {}});
  groups.push_back(Single(kGps, "GetGPSStatus", GetGPSStatus, "SetGPSControl", SetGPSControl));
  // The time-out before the switch, so the watchdog never runs on the old time-out.
  groups.push_back({"GetWatchdogConfig",
                    "SetWatchdogTimer",
                    {&kWatchdogTimeout},
                    [](std::span<Value> values) {
                      std::int32_t enabled = 0, timeout = 0;
                      const std::int32_t result = GetWatchdogConfig(&enabled, &timeout);
                      Store(values, {timeout});
                      return CallOutcome{"GetWatchdogConfig", result};
                    },
                    [](std::span<const Value> values) {
                      return CallOutcome{"SetWatchdogTimer", SetWatchdogTimer(Code(values, 0))};
                    },
                    {}});
  groups.push_back({"GetWatchdogConfig",
                    "SetWatchdogControl",
                    {&kWatchdog},
                    [](std::span<Value> values) {
                      std::int32_t enabled = 0, timeout = 0;
                      const std::int32_t result = GetWatchdogConfig(&enabled, &timeout);
                      Store(values, {enabled});
                      return CallOutcome{"GetWatchdogConfig", result};
                    },
                    [](std::span<const Value> values) {
                      return CallOutcome{"SetWatchdogControl", SetWatchdogControl(Code(values, 0))};
                    },
                    {}});

  groups.push_back({"GetGPOStatus",
                    "SetGPOControl",
                    {&kGpo1, &kGpo2, &kGpo3, &kGpo4},
                    [](std::span<Value> values) {
                      std::int32_t gpo1 = 0, gpo2 = 0, gpo3 = 0, gpo4 = 0;
                      const std::int32_t result = GetGPOStatus(&gpo1, &gpo2, &gpo3, &gpo4);
                      Store(values, {gpo1, gpo2, gpo3, gpo4});
                      return CallOutcome{"GetGPOStatus", result};
                    },
                    [](std::span<const Value> values) {
                      return CallOutcome{"SetGPOControl",
                                         SetGPOControl(Code(values, 0), Code(values, 1),
                                                       Code(values, 2), Code(values, 3))};
                    },
                    {}});
  groups.push_back(
      {"GetSIMCardStatus",
       "SetSIMCardSelect",
       {&kWwan1Sim, &kWwan2Sim},
       [](std::span<Value> values) {
         std::int32_t wwan1 = 0, wwan2 = 0;
         const std::int32_t result = GetSIMCardStatus(&wwan1, &wwan2);
         Store(values, {wwan1, wwan2});
         return CallOutcome{"GetSIMCardStatus", result};
       },
       [](std::span<const Value> values) {
         return CallOutcome{"SetSIMCardSelect", SetSIMCardSelect(Code(values, 0), Code(values, 1))};
       },
       {}});
  groups.push_back(Single(kProgramLed, "GetProgramLEDStatus", GetProgramLEDStatus,
                          "SetProgramLEDControl", SetProgramLEDControl));
  groups.push_back(Single(kWakeOnLan, "GetWakeOnLanStatus", GetWakeOnLanStatus,
                          "SetWakeOnLanControl", SetWakeOnLanControl));
  groups.push_back(Single(kExternal12V, "GetExternal12VStatus", GetExternal12VStatus,
                          "SetExternal12VControl", SetExternal12VControl));
  groups.push_back(Single(kExternal5V, "GetExternal5VStatus", GetExternal5VStatus,
                          "SetExternal5VControl", SetExternal5VControl));

  groups.push_back(Single(kLowVoltageProtection, "GetStartupShutdownOption",
                          GetStartupShutdownOption, "SetStartupShutdownOption",
                          SetStartupShutdownOption));
  // The setter interleaves times and states; the getter gives both times first.
  groups.push_back({"GetDelayTimeOption",
                    "SetDelayTimeOption",
                    {&kPowerOffTime, &kDelayOff, &kPowerOnTime, &kDelayOn},
                    [](std::span<Value> values) {
                      std::int32_t offTime = 0, onTime = 0, delayOff = 0, delayOn = 0;
                      const std::int32_t result =
                          GetDelayTimeOption(&offTime, &onTime, &delayOff, &delayOn);
                      Store(values, {offTime, delayOff, onTime, delayOn});
                      return CallOutcome{"GetDelayTimeOption", result};
                    },
                    [](std::span<const Value> values) {
                      return CallOutcome{"SetDelayTimeOption",
                                         SetDelayTimeOption(Code(values, 0), Code(values, 1),
                                                            Code(values, 2), Code(values, 3))};
                    },
                    {}});
  // The wake-up time before the alarm switch, so the alarm never goes off at the old time.
  groups.push_back({"GetAlarmTimer",
                    "SetAlarmTimer",
                    {&kAlarmHour, &kAlarmMinute, &kAlarmSecond},
                    [](std::span<Value> values) {
                      std::int32_t hour = 0, minute = 0, second = 0;
                      const std::int32_t result = GetAlarmTimer(&hour, &minute, &second);
                      Store(values, {hour, minute, second});
                      return CallOutcome{"GetAlarmTimer", result};
                    },
                    WriteAlarmTime,
                    {}});
  groups.push_back(Single(kRtcAlarm, "GetRTCStatus", GetRTCStatus, "SetRTCControl", SetRTCControl));

  groups.push_back(TextSetting(kApn, "Get3GAPN", Get3GAPN, 65, "Set3GAPN", Set3GAPN));
  groups.push_back(Dns(kDns1, 0));
  groups.push_back(Dns(kDns2, 1));
  groups.push_back(TextSetting(kServerIp, "Get3GServerIP", Get3GServerIP, kAddressBuffer,
                               "SetServerIP", SetServerIP));
  groups.push_back(
      Single(kServerPort, "Get3GServerPort", Get3GServerPort, "SetServerPort", SetServerPort));
  groups.push_back(TextSetting(kMachineName, "GetMachineName", GetMachineName, 16, "SetMachineName",
                               SetMachineName));
  for (std::int32_t slot = 0; slot < kPhoneSlots; ++slot) {
    groups.push_back(PhoneNumber(kPhoneNumbers[static_cast<std::size_t>(slot)], slot));
  }
  groups.push_back(Single(kTracker, "GetTrackerStatus", GetTrackerStatus, "SetTrackerControl",
                          SetTrackerControl));
  groups.push_back(
      Single(kTrackerMode, "GetTrackerMode", GetTrackerMode, "SetTrackerMode", SetTrackerMode));
  groups.push_back(Single(kTrackerActivationTime, "GetTrackerDelayTime", GetTrackerDelayTime,
                          "SetTrackerDelayTime", SetTrackerDelayTime));
  groups.push_back(Single(kTrackerSendPeriod, "GetTrackerResponseTime", GetTrackerResponseTime,
                          "SetTrackerResponseTime", SetTrackerResponseTime));
  groups.push_back(Single(kTrackerAccelerationForce, "GetTrackerThreshtap", GetTrackerThreshtap,
                          "SetTrackerThreshtap", SetTrackerThreshtap));
  groups.push_back(Single(kTrackerTiltAngle, "GetTrackerAngle", GetTrackerAngle, "SetTrackerAngle",
                          SetTrackerAngle));
  groups.push_back(Single(kSms, "GetSMSStatus", GetSMSStatus, "SetSMSControl", SetSMSControl));
  groups.push_back({"GetSMSCodingType",
                    "SetSMSCodingType",
                    {&kSmsCoding, &kSmsText},
                    ReadSmsMessage,
                    WriteSmsMessage,
                    [](std::span<const Value> values) -> std::optional<MemberProblem> {
                      auto problem = SmsTextProblem(Code(values, 0), Text(values, 1));
                      if (!problem) return std::nullopt;
                      return MemberProblem{1, std::move(*problem)};
                    }});
  return groups;
}

}  // namespace

std::span<const CallGroup> Groups() {
  static const std::vector<CallGroup> groups = MakeGroups();
  return groups;
}

SettingPlace FindSetting(std::string_view key) {
  for (const CallGroup& group : Groups()) {
    for (std::size_t i = 0; i < group.members.size(); ++i) {
      if (group.members[i]->key == key) return {&group, i};
    }
  }
  return {};
}

}  // namespace kmr4150::settings
