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

// One of the watchdog's two values, which one getter reads together and a setter each writes.
enum class WatchdogPart { kEnabled, kTimeout };
CallGroup WatchdogValue(const Setting& setting, WatchdogPart part, std::string_view setterName,
                        std::int32_t (*setter)(std::int32_t)) {
  return {"GetWatchdogConfig",
          setterName,
          {&setting},
          [=](std::span<Value> values) {
            std::int32_t enabled = 0, timeout = 0;
            const CallOutcome outcome = ReadWatchdogConfig(enabled, timeout);
            Store(values, {part == WatchdogPart::kEnabled ? enabled : timeout});
            return outcome;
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
            std::string number;
            const CallOutcome outcome = ReadPhoneNumber(slot, number);
            values[0] = std::move(number);
            return outcome;
          },
          [=](std::span<const Value> values) { return WritePhoneNumber(slot, Text(values, 0)); },
          {}};
}

constexpr std::int32_t kSmsAsciiBuffer = 128;
constexpr std::int32_t kSmsUnicodeBuffer = 64;

CallOutcome ReadSmsMessage(std::span<Value> values) {
  std::int32_t coding = 0;
  const CallOutcome codingRead = ReadSmsCoding(coding);
  values[0] = coding;
  values[1] = std::string();
  if (!codingRead.Succeeded()) return codingRead;
  if (coding == kSmsAsciiCoding) {
    std::string text;
    const CallOutcome outcome = ReadSmsAsciiText(text);
    values[1] = std::move(text);
    return outcome;
  }
  if (coding == kSmsUnicodeCoding) {
    std::u16string text;
    const CallOutcome outcome = ReadSmsUnicodeText(text);
    values[1] = board::Utf16ToUtf8(text);
    return outcome;
  }
  return codingRead;  // a coding without a text function: no text to read
}

// The coding first, so the device takes the text in the coding it is sent in.
CallOutcome WriteSmsMessage(std::span<const Value> values) {
  const std::int32_t coding = Code(values, 0);
  if (const CallOutcome outcome = WriteSmsCoding(coding); !outcome.Succeeded()) return outcome;
  const std::string& text = Text(values, 1);
  // On failure the board holds the new coding with the old text.
  CallOutcome outcome = coding == kSmsUnicodeCoding ? WriteSmsUnicodeText(board::Utf8ToUtf16(text))
                                                    : WriteSmsAsciiText(text);
  outcome.membersTaken = 1;
  return outcome;
}

// The wake-up time counts on the MCU's clock, so the clock is set to the computer's local time
// first, as the page's "Set" does.
CallOutcome WriteAlarmTimeNow(std::span<const Value> values) {
  return WriteAlarmTime(SystemTimeOfDay, Code(values, 0), Code(values, 1), Code(values, 2));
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
  groups.push_back(WatchdogValue(kWatchdogTimeout, WatchdogPart::kTimeout, "SetWatchdogTimer",
                                 SetWatchdogTimer));
  groups.push_back(
      WatchdogValue(kWatchdog, WatchdogPart::kEnabled, "SetWatchdogControl", SetWatchdogControl));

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
                    WriteAlarmTimeNow,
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

CallOutcome ReadWatchdogConfig(std::int32_t& enabled, std::int32_t& timeoutSeconds) {
  return {"GetWatchdogConfig", GetWatchdogConfig(&enabled, &timeoutSeconds)};
}

TimeOfDay SystemTimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

CallOutcome WriteAlarmTime(const TimeOfDayClock& clock, std::int32_t hour, std::int32_t minute,
                           std::int32_t second) {
  const TimeOfDay now = clock();
  if (const std::int32_t result = SetRTCTimer(now.hour, now.minute, now.second); result != 1) {
    return {"SetRTCTimer", result};
  }
  return {"SetAlarmTimer", SetAlarmTimer(hour, minute, second)};
}

bool ClockSetFailed(const CallOutcome& outcome) {
  return outcome.function == "SetRTCTimer" && !outcome.Succeeded();
}

CallOutcome ReadPhoneNumber(std::int32_t slot, std::string& number) {
  std::array<char, kPhoneBuffer> buffer{};
  const std::int32_t result = GetPhoneNumber(slot, buffer.data(), kOneNumber);
  number.assign(buffer.data(), std::ranges::find(buffer, '\0'));
  return {"GetPhoneNumber", result};
}

CallOutcome WritePhoneNumber(std::int32_t slot, const std::string& number) {
  std::array<char, kPhoneBuffer> buffer{};
  // Cut to leave the terminator; a checked value always fits.
  std::copy_n(number.begin(), std::min(number.size(), kPhoneBuffer - 1), buffer.begin());
  return {"SetPhoneNumber", SetPhoneNumber(slot, buffer.data(), kOneNumber)};
}

CallOutcome ReadSmsCoding(std::int32_t& coding) {
  return {"GetSMSCodingType", GetSMSCodingType(&coding)};
}

CallOutcome WriteSmsCoding(std::int32_t coding) {
  return {"SetSMSCodingType", SetSMSCodingType(coding)};
}

CallOutcome ReadSmsAsciiText(std::string& text) {
  Value value;
  const CallOutcome outcome =
      ReadText("GetSMSContent_ASCII", GetSMSContent_ASCII, kSmsAsciiBuffer, value);
  text = std::get<std::string>(std::move(value));
  return outcome;
}

CallOutcome ReadSmsUnicodeText(std::u16string& text) {
  std::array<char16_t, kSmsUnicodeBuffer> buffer{};
  const std::int32_t result = GetSMSContent_Unicode(buffer.data(), kSmsUnicodeBuffer);
  text.assign(buffer.data(), std::ranges::find(buffer, u'\0'));
  return {"GetSMSContent_Unicode", result};
}

CallOutcome WriteSmsAsciiText(const std::string& text) {
  return {"SetSMSContent_ASCII", SetSMSContent_ASCII(text.c_str(), Length(text))};
}

CallOutcome WriteSmsUnicodeText(std::u16string_view text) {
  return {"SetSMSContent_Unicode",
          SetSMSContent_Unicode(text.data(), static_cast<std::int32_t>(text.size()))};
}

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

const CallGroup& GroupOf(const Setting& setting) { return *FindSetting(setting.key).group; }

std::optional<std::vector<std::int32_t>> ReadCodes(const Setting& member) {
  const CallGroup& group = GroupOf(member);
  std::vector<Value> values(group.members.size());
  if (!group.read(values).Succeeded()) return std::nullopt;
  std::vector<std::int32_t> codes;
  for (const Value& value : values) codes.push_back(std::get<std::int32_t>(value));
  return codes;
}

CallOutcome WriteCodes(const Setting& member, std::initializer_list<std::int32_t> codes) {
  const std::vector<Value> values(codes.begin(), codes.end());
  return GroupOf(member).write(values);
}

}  // namespace kmr4150::settings
