#include "StateCodec.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace kmr4150::board {

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(
    Settings, wwan1Power, wwan1Wakeup, wwan2Power, wifi1, wifi2, wifiExtra1, wifiExtra2, bt1, bt2,
    gps, watchdogEnabled, watchdogTimeout, gpo1, gpo2, gpo3, gpo4, wwan1Sim, wwan2Sim, programLed,
    wakeOnLan, external12V, external5V, voltageLevel, powerOffTime, powerOnTime, delayOff, delayOn,
    alarmHour, alarmMinute, alarmSecond, rtcAlarm, apn, dns, serverIp, serverPort, machineName,
    phoneNumbers, tracker, trackerMode, trackerDelay, trackerResponse, trackerThreshtap,
    trackerAngle, sms, smsCoding, smsMessage)

namespace {

using Json = nlohmann::json;
using Error = std::optional<std::string>;

constexpr const char* kSettings = "settings";
constexpr const char* kFlash = "flash";
// How much of a parser's message or of an unknown member's name a reason quotes.
constexpr std::size_t kQuotedBytes = 200;

// Cut to kQuotedBytes, with control characters shown as '?', so that a reason is safe to print.
std::string Printable(std::string_view text) {
  std::string shown(text.substr(0, kQuotedBytes));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  if (text.size() > kQuotedBytes) shown += "...";
  return shown;
}

bool IsJsonText(const Json& text) {
  try {
    (void)text.dump();
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

void TextsToBytes(Json& value) {
  if (value.is_string()) {
    if (IsJsonText(value)) return;
    const std::string text = value.get<std::string>();
    value = Json(std::vector<std::uint8_t>(text.begin(), text.end()));
  } else if (value.is_structured()) {
    for (Json& element : value) TextsToBytes(element);
  }
}

// A text written as its bytes, back into a text; nullopt when value is no such array.
std::optional<std::string> BytesToText(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::string text;
  for (const Json& byte : value) {
    if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 0xff) return std::nullopt;
    text.push_back(static_cast<char>(byte.get<std::uint64_t>()));
  }
  return text;
}

bool FitsInt32(const Json& number) {
  if (number.is_number_unsigned()) {
    return number.get<std::uint64_t>() <=
           static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  }
  const std::int64_t value = number.get<std::int64_t>();
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

// Checks value against the shape the board writes, given by expected (the encoding of the
// defaults), and turns texts written as bytes back into texts. The error names the member.
Error Conform(Json& value, const Json& expected, const std::string& name) {
  if (expected.is_number_integer()) {
    if (!value.is_number_integer()) return name + ": not an integer";
    if (!FitsInt32(value)) return name + ": beyond 32 bits";
    return std::nullopt;
  }
  if (expected.is_string()) {
    if (value.is_string()) return std::nullopt;
    std::optional<std::string> text = BytesToText(value);
    if (!text) return name + ": not a text";
    value = std::move(*text);
    return std::nullopt;
  }
  if (expected.is_array()) {
    if (!value.is_array() || value.size() != expected.size()) {
      return name + ": not a list of " + std::to_string(expected.size());
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (Error error = Conform(value[i], expected[i], name + "[" + std::to_string(i) + "]")) {
        return error;
      }
    }
    return std::nullopt;
  }
  if (!value.is_object()) return (name.empty() ? "the file" : name) + ": not an object";
  for (auto& [key, member] : value.items()) {
    const std::string memberName = name.empty() ? key : name + "." + key;
    const auto known = expected.find(key);
    if (known == expected.end()) return "unknown member " + Printable(memberName);
    if (Error error = Conform(member, *known, memberName)) return error;
  }
  return std::nullopt;
}

}  // namespace

std::string EncodeState(const StoredSettings& state) {
  Json encoded{{kSettings, state.settings}, {kFlash, state.flash}};
  TextsToBytes(encoded);
  return encoded.dump(2) + '\n';
}

DecodedState DecodeState(std::string_view content) {
  Json decoded;
  try {
    decoded = Json::parse(content);
  } catch (const Json::exception& error) {
    // Without the library's "[json.exception.parse_error.101] " before the reason.
    std::string_view reason = error.what();
    if (const auto label = reason.find("] "); label != std::string_view::npos) {
      reason.remove_prefix(label + 2);
    }
    return {std::nullopt, "not JSON: " + Printable(reason)};
  }
  const Json defaults = Json(Settings{});
  if (Error error = Conform(decoded, Json{{kSettings, defaults}, {kFlash, defaults}}, "")) {
    return {std::nullopt, *error};
  }
  for (const char* part : {kSettings, kFlash}) {
    if (!decoded.contains(part)) return {std::nullopt, std::string("no member ") + part};
  }
  return {StoredSettings{decoded.at(kSettings).get<Settings>(), decoded.at(kFlash).get<Settings>()},
          {}};
}

}  // namespace kmr4150::board
