// The device calls of every group, with the buffers the pages use for their texts.
#include <algorithm>
#include <array>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "CallGroup.h"
#include "Catalogue.h"
#include "DeviceBuffers.h"
#include "DeviceCall.h"
#include "KMR4150.h"
#include "SmsTextUtf16.h"

namespace kmr4150::settings {
namespace {

// The calls that a group names and a function of its own makes. The clock's setter answers for a
// failed WriteAlarmTime when the clock was not set.
constexpr auto kSetRtcTimer = KMR_DEVICE_CALL(SetRTCTimer);
constexpr auto kGetWatchdogConfig = KMR_DEVICE_CALL(GetWatchdogConfig);
constexpr auto kGetPhoneNumber = KMR_DEVICE_CALL(GetPhoneNumber);
constexpr auto kSetPhoneNumber = KMR_DEVICE_CALL(SetPhoneNumber);
constexpr auto kGetSmsCoding = KMR_DEVICE_CALL(GetSMSCodingType);
constexpr auto kSetSmsCoding = KMR_DEVICE_CALL(SetSMSCodingType);
// The calls of the groups whose values do not map one to one.
constexpr auto kGetWifi = KMR_DEVICE_CALL(GetWiFiStatus);
constexpr auto kSetWifi = KMR_DEVICE_CALL(SetWiFiControl);
constexpr auto kGetDelayTime = KMR_DEVICE_CALL(GetDelayTimeOption);
constexpr auto kSetDelayTime = KMR_DEVICE_CALL(SetDelayTimeOption);

std::int32_t Code(std::span<const Value> values, std::size_t i) {
  return std::get<std::int32_t>(values[i]);
}

const std::string& Text(std::span<const Value> values, std::size_t i) {
  return std::get<std::string>(values[i]);
}

std::int32_t Length(std::size_t size) { return static_cast<std::int32_t>(size); }

// A getter that reads each member's code through a pointer of its own, and a setter that takes
// the codes in the same order.
template <std::size_t N, class Getter, class Setter>
CallGroup Codes(const Setting* const (&members)[N], DeviceCall<Getter> getter,
                DeviceCall<Setter> setter) {
  return {.getter = getter.name,
          .setter = setter.name,
          .members = {std::begin(members), std::end(members)},
          .read =
              [=](std::span<Value> values) {
                std::array<std::int32_t, N> codes{};
                const CallOutcome outcome =
                    std::apply([&](auto&... code) { return getter(&code...); }, codes);
                std::ranges::copy(codes, values.begin());
                return outcome;
              },
          .write =
              [=](std::span<const Value> values) {
                return [&]<std::size_t... I>(std::index_sequence<I...>) {
                  return setter(Code(values, I)...);
                }
                (std::make_index_sequence<N>());
              }};
}

// One of the watchdog's two values, which one getter reads together and a setter each writes.
enum class WatchdogPart { kEnabled, kTimeout };
template <class Setter>
CallGroup WatchdogValue(const Setting& setting, WatchdogPart part, DeviceCall<Setter> setter) {
  return {.getter = kGetWatchdogConfig.name,
          .setter = setter.name,
          .members = {&setting},
          .read =
              [=](std::span<Value> values) {
                std::int32_t enabled = 0, timeout = 0;
                const CallOutcome outcome = ReadWatchdogConfig(enabled, timeout);
                values[0] = part == WatchdogPart::kEnabled ? enabled : timeout;
                return outcome;
              },
          .write = [=](std::span<const Value> values) { return setter(Code(values, 0)); }};
}

// A text read into a zero-filled buffer of size bytes; the text ends at the first NUL.
CallOutcome ReadText(const std::function<CallOutcome(char*, std::int32_t)>& getter,
                     std::size_t size, Value& value) {
  std::string buffer(size, '\0');
  const CallOutcome outcome = getter(buffer.data(), Length(size));
  value = buffer.substr(0, buffer.find('\0'));
  return outcome;
}

template <class Getter, class Setter>
CallGroup TextSetting(const Setting& setting, DeviceCall<Getter> getter, std::size_t bufferSize,
                      DeviceCall<Setter> setter) {
  return {.getter = getter.name,
          .setter = setter.name,
          .members = {&setting},
          .read = [=](std::span<Value> values) { return ReadText(getter, bufferSize, values[0]); },
          .write =
              [=](std::span<const Value> values) {
                const std::string& text = Text(values, 0);
                return setter(text.c_str(), Length(text.size()));
              }};
}

constexpr auto kGetDns = KMR_DEVICE_CALL(Get3GDNS);
constexpr auto kSetDns = KMR_DEVICE_CALL(Set3GDNS);

CallGroup Dns(const Setting& setting, std::int32_t server) {
  return {.getter = kGetDns.name,
          .setter = kSetDns.name,
          .members = {&setting},
          .read =
              [=](std::span<Value> values) {
                return ReadText(
                    [server](char* text, std::int32_t size) { return kGetDns(server, text, size); },
                    kAddressBuffer, values[0]);
              },
          .write =
              [=](std::span<const Value> values) {
                const std::string& text = Text(values, 0);
                return kSetDns(server, text.c_str(), Length(text.size()));
              }};
}

// The phone-number functions take their buffer and the constant 1 in place of a size.
constexpr std::int32_t kOneNumber = 1;

CallGroup PhoneNumber(const Setting& setting, std::int32_t slot) {
  return {
      .getter = kGetPhoneNumber.name,
      .setter = kSetPhoneNumber.name,
      .members = {&setting},
      .read =
          [=](std::span<Value> values) {
            std::string number;
            const CallOutcome outcome = ReadPhoneNumber(slot, number);
            values[0] = std::move(number);
            return outcome;
          },
      .write =
          [=](std::span<const Value> values) { return WritePhoneNumber(slot, Text(values, 0)); }};
}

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
  groups.push_back(Codes({&kWwan1, &kWwan1Wakeup, &kWwan2}, KMR_DEVICE_CALL(GetWWANStatus),
                         KMR_DEVICE_CALL(SetWWANControl)));
  // The two further WiFi values are sent as 1 and 1, as the page does.
  groups.push_back({.getter = kGetWifi.name,
                    .setter = kSetWifi.name,
                    .members = {&kWifi1, &kWifi2},
                    .read =
                        [](std::span<Value> values) {
                          std::int32_t wifi1 = 0, wifi2 = 0, extra1 = 1, extra2 = 1;
                          const CallOutcome outcome = kGetWifi(&wifi1, &wifi2, &extra1, &extra2);
                          values[0] = wifi1;
                          values[1] = wifi2;
                          return outcome;
                        },
                    .write =
                        [](std::span<const Value> values) {
                          return kSetWifi(Code(values, 0), Code(values, 1), 1, 1);
                        }});
  groups.push_back(
      Codes({&kBt1, &kBt2}, KMR_DEVICE_CALL(GetBTStatus), KMR_DEVICE_CALL(SetBTControl)));
  groups.push_back(Codes({&kGps}, KMR_DEVICE_CALL(GetGPSStatus), KMR_DEVICE_CALL(SetGPSControl)));
  // The time-out before the switch, so the watchdog never runs on the old time-out.
  groups.push_back(
      WatchdogValue(kWatchdogTimeout, WatchdogPart::kTimeout, KMR_DEVICE_CALL(SetWatchdogTimer)));
  groups.push_back(
      WatchdogValue(kWatchdog, WatchdogPart::kEnabled, KMR_DEVICE_CALL(SetWatchdogControl)));

  groups.push_back(Codes({&kGpo1, &kGpo2, &kGpo3, &kGpo4}, KMR_DEVICE_CALL(GetGPOStatus),
                         KMR_DEVICE_CALL(SetGPOControl)));
  groups.push_back(Codes({&kWwan1Sim, &kWwan2Sim}, KMR_DEVICE_CALL(GetSIMCardStatus),
                         KMR_DEVICE_CALL(SetSIMCardSelect)));
  groups.push_back(Codes({&kProgramLed}, KMR_DEVICE_CALL(GetProgramLEDStatus),
                         KMR_DEVICE_CALL(SetProgramLEDControl)));
  groups.push_back(Codes({&kWakeOnLan}, KMR_DEVICE_CALL(GetWakeOnLanStatus),
                         KMR_DEVICE_CALL(SetWakeOnLanControl)));
  groups.push_back(Codes({&kExternal12V}, KMR_DEVICE_CALL(GetExternal12VStatus),
                         KMR_DEVICE_CALL(SetExternal12VControl)));
  groups.push_back(Codes({&kExternal5V}, KMR_DEVICE_CALL(GetExternal5VStatus),
                         KMR_DEVICE_CALL(SetExternal5VControl)));

  groups.push_back(Codes({&kLowVoltageProtection}, KMR_DEVICE_CALL(GetStartupShutdownOption),
                         KMR_DEVICE_CALL(SetStartupShutdownOption)));
  // The setter interleaves times and states; the getter gives both times first.
  groups.push_back(
      {.getter = kGetDelayTime.name,
       .setter = kSetDelayTime.name,
       .members = {&kPowerOffTime, &kDelayOff, &kPowerOnTime, &kDelayOn},
       .read =
           [](std::span<Value> values) {
             std::int32_t offTime = 0, onTime = 0, delayOff = 0, delayOn = 0;
             const CallOutcome outcome = kGetDelayTime(&offTime, &onTime, &delayOff, &delayOn);
             std::ranges::copy(std::array{offTime, delayOff, onTime, delayOn}, values.begin());
             return outcome;
           },
       .write =
           [](std::span<const Value> values) {
             return kSetDelayTime(Code(values, 0), Code(values, 1), Code(values, 2),
                                  Code(values, 3));
           }});
  // The wake-up time before the alarm switch, so the alarm never goes off at the old time.
  CallGroup alarmTime = Codes({&kAlarmHour, &kAlarmMinute, &kAlarmSecond},
                              KMR_DEVICE_CALL(GetAlarmTimer), KMR_DEVICE_CALL(SetAlarmTimer));
  alarmTime.write = WriteAlarmTimeNow;
  groups.push_back(std::move(alarmTime));
  groups.push_back(
      Codes({&kRtcAlarm}, KMR_DEVICE_CALL(GetRTCStatus), KMR_DEVICE_CALL(SetRTCControl)));

  groups.push_back(
      TextSetting(kApn, KMR_DEVICE_CALL(Get3GAPN), kApnBuffer, KMR_DEVICE_CALL(Set3GAPN)));
  groups.push_back(Dns(kDns1, 0));
  groups.push_back(Dns(kDns2, 1));
  groups.push_back(TextSetting(kServerIp, KMR_DEVICE_CALL(Get3GServerIP), kAddressBuffer,
                               KMR_DEVICE_CALL(SetServerIP)));
  groups.push_back(
      Codes({&kServerPort}, KMR_DEVICE_CALL(Get3GServerPort), KMR_DEVICE_CALL(SetServerPort)));
  groups.push_back(TextSetting(kMachineName, KMR_DEVICE_CALL(GetMachineName), kMachineNameBuffer,
                               KMR_DEVICE_CALL(SetMachineName)));
  for (std::int32_t slot = 0; slot < kPhoneSlots; ++slot) {
    groups.push_back(PhoneNumber(kPhoneNumbers[static_cast<std::size_t>(slot)], slot));
  }
  groups.push_back(
      Codes({&kTracker}, KMR_DEVICE_CALL(GetTrackerStatus), KMR_DEVICE_CALL(SetTrackerControl)));
  groups.push_back(
      Codes({&kTrackerMode}, KMR_DEVICE_CALL(GetTrackerMode), KMR_DEVICE_CALL(SetTrackerMode)));
  groups.push_back(Codes({&kTrackerActivationTime}, KMR_DEVICE_CALL(GetTrackerDelayTime),
                         KMR_DEVICE_CALL(SetTrackerDelayTime)));
  groups.push_back(Codes({&kTrackerSendPeriod}, KMR_DEVICE_CALL(GetTrackerResponseTime),
                         KMR_DEVICE_CALL(SetTrackerResponseTime)));
  groups.push_back(Codes({&kTrackerAccelerationForce}, KMR_DEVICE_CALL(GetTrackerThreshtap),
                         KMR_DEVICE_CALL(SetTrackerThreshtap)));
  groups.push_back(Codes({&kTrackerTiltAngle}, KMR_DEVICE_CALL(GetTrackerAngle),
                         KMR_DEVICE_CALL(SetTrackerAngle)));
  groups.push_back(Codes({&kSms}, KMR_DEVICE_CALL(GetSMSStatus), KMR_DEVICE_CALL(SetSMSControl)));
  groups.push_back({.getter = kGetSmsCoding.name,
                    .setter = kSetSmsCoding.name,
                    .members = {&kSmsCoding, &kSmsText},
                    .read = ReadSmsMessage,
                    .write = WriteSmsMessage,
                    .check = [](std::span<const Value> values) -> std::optional<MemberProblem> {
                      auto problem = SmsTextProblem(Code(values, 0), Text(values, 1));
                      if (!problem) return std::nullopt;
                      return MemberProblem{1, std::move(*problem)};
                    }});
  return groups;
}

}  // namespace

CallOutcome ReadWatchdogConfig(std::int32_t& enabled, std::int32_t& timeoutSeconds) {
  return kGetWatchdogConfig(&enabled, &timeoutSeconds);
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
  if (const CallOutcome clockSet = kSetRtcTimer(now.hour, now.minute, now.second);
      !clockSet.Succeeded()) {
    return clockSet;
  }
  return KMR_DEVICE_CALL(SetAlarmTimer)(hour, minute, second);
}

bool ClockSetFailed(const CallOutcome& outcome) {
  return outcome.function == kSetRtcTimer.name && !outcome.Succeeded();
}

CallOutcome ReadPhoneNumber(std::int32_t slot, std::string& number) {
  std::array<char, kPhoneNumberBuffer> buffer{};
  const CallOutcome outcome = kGetPhoneNumber(slot, buffer.data(), kOneNumber);
  number.assign(buffer.data(), std::ranges::find(buffer, '\0'));
  return outcome;
}

CallOutcome WritePhoneNumber(std::int32_t slot, const std::string& number) {
  std::array<char, kPhoneNumberBuffer> buffer{};
  // Cut to leave the terminator; a checked value always fits.
  std::copy_n(number.begin(), std::min(number.size(), kPhoneNumberBuffer - 1), buffer.begin());
  return kSetPhoneNumber(slot, buffer.data(), kOneNumber);
}

CallOutcome ReadSmsCoding(std::int32_t& coding) { return kGetSmsCoding(&coding); }

CallOutcome WriteSmsCoding(std::int32_t coding) { return kSetSmsCoding(coding); }

CallOutcome ReadSmsAsciiText(std::string& text) {
  Value value;
  const CallOutcome outcome =
      ReadText(KMR_DEVICE_CALL(GetSMSContent_ASCII), kSmsAsciiBuffer, value);
  text = std::get<std::string>(std::move(value));
  return outcome;
}

CallOutcome ReadSmsUnicodeText(std::u16string& text) {
  std::array<char16_t, kSmsUnicodeBuffer> buffer{};
  const CallOutcome outcome =
      KMR_DEVICE_CALL(GetSMSContent_Unicode)(buffer.data(), Length(buffer.size()));
  text.assign(buffer.data(), std::ranges::find(buffer, u'\0'));
  return outcome;
}

CallOutcome WriteSmsAsciiText(const std::string& text) {
  return KMR_DEVICE_CALL(SetSMSContent_ASCII)(text.c_str(), Length(text.size()));
}

CallOutcome WriteSmsUnicodeText(std::u16string_view text) {
  return KMR_DEVICE_CALL(SetSMSContent_Unicode)(text.data(), Length(text.size()));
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
